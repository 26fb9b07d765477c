// Two launchers with the same title hand over; different titles run side by side. Real
// processes, composed with ostra-pack from the built ostra-launcher.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/temp_dir.h"

using ostra::test::ProgramPath;
using ostra::test::ReadFile;
using ostra::test::TempDir;

namespace {

class Launchers : public ::testing::Test {
  protected:
    void SetUp() override {
        runtime_ = dir_.file("runtime");
        QDir().mkpath(runtime_);
        ::chmod(QFile::encodeName(runtime_).constData(), 0700);
    }
    void TearDown() override {
        for (QProcess* p : running_) {
            p->terminate();
            if (!p->waitForFinished(10000))
                p->kill();
            p->waitForFinished(5000);
            delete p;
        }
    }

    QString Compose(const QString& title) {
        const QString config = dir_.write(
            title + ".json",
            QStringLiteral(R"({"sTitle": "%1", "ServerListURL": "local"})").arg(title).toUtf8());
        const QString out = dir_.file(title + "-launcher");
        QProcess pack;
        pack.start(ProgramPath("ostra-pack"), {"compose", "--image", ProgramPath("ostra-launcher"),
                                               "--config", config, "-o", out});
        EXPECT_TRUE(pack.waitForFinished(30000));
        EXPECT_EQ(pack.exitCode(), 0) << pack.readAllStandardError().toStdString();
        return out;
    }

    QProcess* Start(const QString& launcher, const QString& trace, const QString& cwd) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime_);
        // What the launcher remembers for the user stays in the test's folder.
        env.insert("HOME", dir_.path());
        env.insert("XDG_CONFIG_HOME", dir_.file("config"));
        env.insert("OSTRA_TRACE", trace);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(cwd);
        p->start(launcher, {});
        EXPECT_TRUE(p->waitForStarted(10000));
        running_ << p;
        return p;
    }

    // Waits for a line to show up in a trace file: the launcher's own word that a step is done.
    static bool WaitForTrace(const QString& trace, const QByteArray& text) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            if (ReadFile(trace).contains(text))
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    TempDir dir_;
    QString runtime_;
    QList<QProcess*> running_;
};

}  // namespace

TEST_F(Launchers, SecondCopyWithTheSameTitleHandsOverAndExits) {
    const QString alpha = Compose("Alpha"), beta = Compose("Beta");
    const QString trace1 = dir_.file("a1.log"), trace2 = dir_.file("a2.log"),
                  traceB = dir_.file("b.log");
    QProcess* first = Start(alpha, trace1, QDir::rootPath());
    ASSERT_TRUE(WaitForTrace(trace1, "instance ready"));
    // Started from another folder, it works in its own.
    EXPECT_TRUE(ReadFile(trace1).contains(
        QByteArray(QByteArray("working folder: ") + QFile::encodeName(dir_.path()))));

    QProcess* second = Start(alpha, trace2, dir_.path());
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(ReadFile(trace2).contains("another copy runs; activation taken"));
    EXPECT_FALSE(ReadFile(trace2).contains("instance ready"));
    EXPECT_TRUE(WaitForTrace(trace1, "activation request from a second copy"));

    QProcess* other = Start(beta, traceB, dir_.path());
    ASSERT_TRUE(WaitForTrace(traceB, "instance ready"));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(other->state(), QProcess::Running);

    // Asked to end, the launcher leaves its event loop in order.
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(10000));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_TRUE(ReadFile(trace1).contains("shutdown"));

    // With the first gone, the title is free again.
    QProcess* third = Start(alpha, dir_.file("a3.log"), dir_.path());
    EXPECT_TRUE(WaitForTrace(dir_.file("a3.log"), "instance ready"));
    EXPECT_EQ(third->state(), QProcess::Running);
}
