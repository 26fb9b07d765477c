// The replacement script's promise: stopped after any step, the launcher's place holds a whole,
// runnable launcher (the old one or the new one); it creates missing folders, marks the new
// launcher runnable, waits for the launcher through its lock and gives up in bounded time,
// leaving the reason for the next start.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"
#include "update/self_replace_script.h"

using namespace ostra::update;
using ostra::test::ReadFile;
using ostra::test::TempDir;

namespace {

const QByteArray kOld = "#!/bin/sh\necho old\n";
const QByteArray kNew = "#!/bin/sh\necho new\n";

// A launcher folder with the old launcher, and a download unpacked into an extraction folder
// with a sub-folder that the launcher folder lacks.
struct Update {
    TempDir dir;
    QString home = dir.file("home dir/");
    QString extract = dir.file("tmp/EXTRACT/");
    ReplaceScriptInputs in;
    ShellHandOver handOver;

    Update() {
        dir.write("home dir/launcher", kOld);
        QFile::setPermissions(home + "launcher",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        dir.write("tmp/EXTRACT/launcher", kNew);  // arrives without its run bit
        dir.write("tmp/EXTRACT/data/sub/table.dat", "table");
        in = {home + "launcher",
              home + "launcher",
              {home + "launcher", home + "data/sub/table.dat"},
              {extract + "launcher", extract + "data/sub/table.dat"},
              extract,
              home + "launcher"};
        handOver.lockPath = dir.file("tmp/hand-over.lock");
        handOver.failureNote = dir.file("tmp/failed.txt");
        handOver.attempts = 2;
    }
    QString Script() const { return ReplaceShellScript(in, dir.file("tmp/"), handOver); }
};

int RunShell(const QString& path, QString* output = nullptr) {
    QProcess sh;
    sh.start("/bin/sh", {path});
    EXPECT_TRUE(sh.waitForFinished(60000));
    if (output)
        *output = QString::fromUtf8(sh.readAllStandardOutput()).trimmed();
    return sh.exitCode();
}

// What the launcher's place runs as now: "old", "new", or why it does not run.
QString RunLauncher(const QString& path) {
    if (!QFileInfo(path).isExecutable())
        return "not runnable";
    QProcess launcher;
    launcher.start(path, {});
    if (!launcher.waitForFinished(30000))
        return "did not end";
    return QString::fromUtf8(launcher.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(ReplaceSteps, SubFoldersAreMadeAndTheNewLauncherRuns) {
    Update u;
    const QString script = u.dir.write("tmp/replace.sh", u.Script().toUtf8());
    QString output;
    EXPECT_EQ(RunShell(script, &output), 0);
    EXPECT_EQ(output, "new");  // the script ends by starting the new launcher
    EXPECT_EQ(ReadFile(u.home + "data/sub/table.dat"), "table");
    EXPECT_EQ(RunLauncher(u.home + "launcher"), "new");
    EXPECT_FALSE(QFile::exists(u.extract));
    EXPECT_FALSE(QFile::exists(script));
    EXPECT_FALSE(QFile::exists(u.handOver.failureNote));
    // No temporary copy is left beside the targets.
    EXPECT_EQ(QDir(u.home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"data", "launcher"}));
}

TEST(ReplaceSteps, StoppedAfterAnyStepARunnableLauncherRemains) {
    const QStringList lines = Update().Script().split(u'\n', Qt::SkipEmptyParts);
    const qsizetype first = lines.indexOf("# steps") + 1;
    ASSERT_GT(first, 0);
    ASSERT_GT(lines.size() - first, 10);
    // A kill inside a step is covered too: every step works on a copy beside its target, and
    // only a rename (atomic) touches the target.
    for (qsizetype done = 0; done <= lines.size() - first; ++done) {
        SCOPED_TRACE(done ? lines[first + done - 1].toStdString() : "nothing done");
        Update u;
        const QString script = u.dir.write(
            "tmp/replace.sh", (lines.mid(0, first + done).join(u'\n') + u'\n').toUtf8());
        // The last step starts the new launcher; stop just before it to see what is left.
        if (done == lines.size() - first)
            continue;
        RunShell(script);
        const QString runs = RunLauncher(u.home + "launcher");
        EXPECT_TRUE(runs == "old" || runs == "new") << runs.toStdString();
        EXPECT_FALSE(QFile::exists(u.handOver.failureNote));
    }
}

TEST(ReplaceSteps, WaitsForTheLauncherLockAndGivesUpInTime) {
    Update u;
    u.handOver.waitSeconds = 1;
    // The launcher still runs: it holds the lock (a reused process id would not matter).
    const int fd = ::open(QFile::encodeName(u.handOver.lockPath).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    QString output;
    RunShell(u.dir.write("tmp/replace.sh", u.Script().toUtf8()), &output);
    EXPECT_EQ(output, "old");  // the old launcher is started again, to tell the player
    EXPECT_EQ(ReadFile(u.handOver.failureNote).trimmed(),
              QStringLiteral("旧登陆器没有退出").toUtf8());
    EXPECT_EQ(ReadFile(u.home + "launcher"), kOld);
    EXPECT_TRUE(QFile::exists(u.extract + "launcher"));
    // Once the launcher has gone, the same script goes through.
    ::close(fd);
    QFile::remove(u.handOver.failureNote);
    RunShell(u.dir.write("tmp/replace.sh", u.Script().toUtf8()), &output);
    EXPECT_EQ(output, "new");
    EXPECT_FALSE(QFile::exists(u.handOver.failureNote));
}

TEST(ReplaceSteps, AFileThatCannotBeWrittenFailsInBoundedTime) {
    Update u;
    // A file where the sub-folder should be: the folder can never be made.
    QDir(u.home).mkdir("data");
    u.dir.write("home dir/data/sub", "in the way");
    QString output;
    RunShell(u.dir.write("tmp/replace.sh", u.Script().toUtf8()), &output);
    EXPECT_EQ(output, "old");
    EXPECT_TRUE(ReadFile(u.handOver.failureNote).startsWith(QStringLiteral("无法写入 ").toUtf8()));
    EXPECT_EQ(ReadFile(u.home + "launcher"), kOld);
}

TEST(ReplaceSteps, AnOldLauncherUnderAnotherNameGoesOnlyAfterTheNewOneIsIn) {
    Update u;
    u.in.targets = {u.home + "launcher2"};
    u.in.sources = {u.extract + "launcher"};
    u.in.program = u.home + "launcher2";
    const QString script = u.Script();
    const qsizetype rename = script.lastIndexOf("mv -f");
    const qsizetype removal = script.indexOf("rm -f -- '" + u.home + "launcher'");
    ASSERT_GE(rename, 0);
    ASSERT_GE(removal, 0);
    EXPECT_LT(rename, removal);
    QString output;
    RunShell(u.dir.write("tmp/replace.sh", script.toUtf8()), &output);
    EXPECT_EQ(output, "new");
    EXPECT_FALSE(QFile::exists(u.home + "launcher"));
}

TEST(ReplaceSteps, OnlyWhatTheLauncherMadeIsRemovedHoweverTheFolderIsSpelled) {
    struct Case {
        const char* what;
        const char* temp;     // how the temporary folder is given to the script, below the test's
        const char* extract;  // the extraction folder as the download reported it
        bool extractGoes;
    };
    const Case cases[] = {
        {"a doubled '/' at the end", "tmp//", "tmp/", false},
        {"a doubled '/' inside", "/tmp/", "tmp/", false},
        {"the temporary folder itself, spelled with '.'", "tmp/", "tmp/./", false},
        {"a folder above it", "tmp/", "", false},
        {"a folder of ours below it, spelled oddly", "tmp//", "tmp//EXTRACT//", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Update u;
        const QString root = u.dir.file("");  // ends without '/'
        u.in.extractFolder = root + "/" + c.extract;
        u.dir.write("tmp/other-program.sock", "someone's runtime file");
        const QString script = u.dir.write(
            "tmp/replace.sh", ReplaceShellScript(u.in, root + "/" + c.temp, u.handOver).toUtf8());
        QString out;
        EXPECT_EQ(RunShell(script, &out), 0);
        EXPECT_EQ(out, "new");
        EXPECT_EQ(ReadFile(u.dir.file("tmp/other-program.sock")), "someone's runtime file");
        EXPECT_TRUE(QFileInfo::exists(u.dir.file("home dir/launcher")));
        EXPECT_EQ(QFileInfo::exists(u.dir.file("tmp/EXTRACT")), !c.extractGoes);
    }
    EXPECT_FALSE(LiesBelow("/run/user/1000", "/run/user/1000//"));
    EXPECT_FALSE(LiesBelow("/run/user/1000/../1000", "/run/user/1000/"));
    EXPECT_FALSE(LiesBelow("relative/x", "relative"));
    EXPECT_FALSE(LiesBelow("/x", "/"));
    EXPECT_TRUE(LiesBelow("/run/user/1000//ABC/", "/run/user/1000/"));
}

TEST(ReplaceSteps, TheNewLauncherRunsAtThePlayersPriorityWithOrdinaryModes) {
    Update u;
    // The new launcher tells the priority it runs at.
    u.dir.write("tmp/EXTRACT/launcher", "#!/bin/sh\nnice\n");
    u.dir.write("tmp/EXTRACT/data/tool.sh", "#!/bin/sh\n");
    u.in.targets << u.home + "data/tool.sh";
    u.in.sources << u.extract + "data/tool.sh";
    for (const QString& source : u.in.sources)
        QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner);
    const QString text = u.Script();
    // Only the wait for the old launcher is lowered.
    EXPECT_TRUE(text.contains("nice -n 19 flock")) << text.toStdString();
    EXPECT_FALSE(text.contains("renice"));
    const QString script = u.dir.write("tmp/replace.sh", text.toUtf8());
    QProcess nice;
    nice.start("nice", {});
    ASSERT_TRUE(nice.waitForFinished(10000));
    const QString ours = QString::fromUtf8(nice.readAllStandardOutput()).trimmed();
    QString out;
    EXPECT_EQ(RunShell(script, &out), 0);
    EXPECT_EQ(out, ours);
    const auto mode = [&](const QString& name) {
        struct stat st {};
        ::stat(QFile::encodeName(u.home + name).constData(), &st);
        return QString::number(st.st_mode & 07777, 8);
    };
    EXPECT_EQ(mode("launcher"), "755");
    EXPECT_EQ(mode("data/tool.sh"), "755");
    EXPECT_EQ(mode("data/sub/table.dat"), "644");
}
