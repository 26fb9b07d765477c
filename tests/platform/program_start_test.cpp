// Starting other programs: the child gets no descriptor of ours beyond 0, 1, 2, and a Windows
// program whose runner is missing is refused with the runner's name, before anything starts.
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process.h"
#include "platform/program_start.h"
#include "support/pe_builder.h"
#include "support/temp_dir.h"

using namespace ostra;

namespace {

// Reaps our child; true when it ended within the bound.
bool WaitForChild(qint64 pid) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
        int status = 0;
        if (::waitpid(pid_t(pid), &status, WNOHANG) == pid_t(pid))
            return true;
        QThread::msleep(10);
    }
    return false;
}

}  // namespace

TEST(ProgramStart, TheChildInheritsOnlyStandardDescriptors) {
    test::TempDir dir;
    // Descriptors of the kinds the launcher holds (files, sockets), opened without close-on-exec
    // on purpose.
    const int file = ::open(QFile::encodeName(dir.write("held", "x")).constData(), O_RDONLY);
    int pair[2] = {-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ASSERT_GE(file, 3);
    // The stand-in client lists /proc/self/fd first thing and writes what it saw.
    const QString report = dir.file("report.json");
    qputenv("OSTRA_FAKECLIENT_REPORT", QFile::encodeName(report));
    const platform::StartResult started =
        platform::Spawn({test::ProgramPath("ostra-fakeclient")}, dir.path());
    qunsetenv("OSTRA_FAKECLIENT_REPORT");
    ASSERT_TRUE(started.ok) << started.error;
    ASSERT_TRUE(WaitForChild(started.pid));
    const QJsonArray seen =
        QJsonDocument::fromJson(test::ReadFile(report)).object().value("descriptors").toArray();
    EXPECT_EQ(seen, (QJsonArray{0, 1, 2}));
    ::close(file);
    ::close(pair[0]);
    ::close(pair[1]);
}

TEST(ProgramStart, AMissingRunnerIsNamed) {
    test::TempDir dir;
    const QString client = dir.write("game.exe", test::BuildPeFile({}).bytes);
    ASSERT_TRUE(platform::IsPeProgram(client));
    struct Case {
        QString runner;
        QString named;
    };
    const Case cases[] = {{"", "wine"},
                          {"no-such-runner-here --flag", "no-such-runner-here"},
                          {dir.file("missing/wine64"), dir.file("missing/wine64")}};
    for (const Case& c : cases) {
        const platform::ProgramStart s =
            platform::StartProgram(client, {"x"}, dir.path(), c.runner);
        EXPECT_FALSE(s.started) << c.runner.toStdString();
        EXPECT_TRUE(s.needsRunner);
        EXPECT_EQ(s.runner, c.named);
    }
    // A runner that is there starts the program through it.
    const platform::ProgramStart viaTrue =
        platform::StartProgram(client, {"x"}, dir.path(), "true");
    EXPECT_TRUE(viaTrue.started);
    EXPECT_TRUE(WaitForChild(viaTrue.pid));
}
