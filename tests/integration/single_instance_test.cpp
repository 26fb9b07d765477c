// Two launchers with the same title hand over; different titles run side by side. Real
// processes, composed with ostra-pack from the built ostra-launcher.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QtEndian>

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
        env.insert("XDG_CACHE_HOME", dir_.file("cache"));
        env.insert("TMPDIR", dir_.path());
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

TEST_F(Launchers, DamagedOrBareLauncherSaysSoBeforeWritingAnything) {
    const QString composed = Compose("Gamma");
    QByteArray good = ReadFile(composed);
    ASSERT_GT(good.size(), 4096);
    auto tail = [&](int back) {
        return qFromLittleEndian<qint32>(good.constData() + good.size() - back);
    };
    const qint64 blockEnd = good.size() - 16 - tail(12) - tail(8);
    QByteArray damaged = good, noMarker = good;
    // The whole block garbled, as a download cut and patched by a proxy might leave it (noise over
    // a few fields only can, now and then, still read as a sane record: the cipher's
    // initialisation vector is random).
    for (qint64 i = blockEnd - 2348; i < blockEnd; ++i)
        damaged[i] = char(damaged[i] ^ 0x77);
    qToLittleEndian<qint32>(0, noMarker.data() + noMarker.size() - 4);
    const QByteArray bare = ReadFile(ProgramPath("ostra-launcher"));
    const std::pair<const char*, QByteArray> cases[] = {
        {"block damaged", damaged}, {"marker missing", noMarker}, {"bare program", bare}};
    int n = 0;
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const QString path = dir_.write(QStringLiteral("damaged-%1").arg(++n), bytes);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        const QString trace = dir_.file(QStringLiteral("damaged-%1.log").arg(n));
        QProcess* p = Start(path, trace, dir_.path());
        // The box is up (nobody answers it here): the launcher said why and went no further.
        ASSERT_TRUE(WaitForTrace(trace, "launcher file damaged"));
        const QByteArray said = ReadFile(trace);
        EXPECT_FALSE(said.contains("start-up:")) << said.toStdString();
        EXPECT_FALSE(said.contains("controller created"));
        p->kill();
        p->waitForFinished(10000);
        // Nothing was written for it: no settings, no cache, no remembered game directory, no
        // copy of the launcher, no shortcut.
        for (const char* where : {"config/ostra", "cache/ostra", "Desktop"})
            EXPECT_FALSE(QFileInfo::exists(dir_.file(where))) << where;
        EXPECT_EQ(QDir(dir_.path()).entryList({"*.ini", "*.txt"}, QDir::Files), QStringList());
    }
}
