// The players' package as a player meets it: its files unpacked into a root the player cannot
// write, the launcher started as its menu entry says, by a user of its own (the test runs it as
// "nobody" when it runs as root). The first start makes the game folder in the player's home,
// copies the launcher there and goes on from the copy; the next start hands over to that copy at
// once; a package bringing a newer launcher renews the copy.
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

using ostra::test::ProgramPath;
using ostra::test::ReadFile;
using ostra::test::TempDir;

namespace {

constexpr char kConfig[] = R"({
  "sTitle": "星辰传说",
  "ServerListURL": "local",
  "sAppName": "StarGame",
  "sHomePage": "https://stars.example.com/",
  "nGMChannel": 12
})";

int RunQuiet(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000))
        return -1;
    if (out)
        *out = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A folder under /tmp that another user can pass through (the test's own temporary folder is
// private to it), removed at the end.
class SharedFolder {
  public:
    SharedFolder() {
        QByteArray pattern = "/tmp/ostra-installed-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            path_ = QString::fromLocal8Bit(pattern);
            ::chmod(pattern.constData(), 0755);
        }
    }
    ~SharedFolder() {
        if (!path_.isEmpty())
            QDir(path_).removeRecursively();
    }
    const QString& path() const { return path_; }

  private:
    QString path_;
};

// Every path below `root`, to tell whether anything was written there.
QStringList Tree(const QString& root) {
    QStringList paths;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        paths << p + u' ' + QString::number(QFileInfo(p).lastModified().toMSecsSinceEpoch());
    }
    paths.sort();
    return paths;
}

class InstalledLauncher : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("dpkg-deb").isEmpty())
            GTEST_SKIP() << "dpkg-deb is not installed";
        image_ = QFileInfo(ProgramPath("ostra-pack")).absolutePath() + "/../image/ostra-launcher";
        if (!QFile::exists(image_))
            GTEST_SKIP() << "no stripped launcher image at " << image_.toStdString();
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody || QStandardPaths::findExecutable("setpriv").isEmpty())
                GTEST_SKIP() << "running as root without a user 'nobody' or setpriv to become it";
            uid_ = nobody->pw_uid;
            gid_ = nobody->pw_gid;
        }
        ASSERT_FALSE(shared_.path().isEmpty());
        root_ = shared_.path() + "/root";
        home_ = shared_.path() + "/home";
        runtime_ = shared_.path() + "/run";
        for (const QString& folder : {home_, runtime_}) {
            QDir().mkpath(folder);
            ::chmod(QFile::encodeName(folder).constData(), 0700);
            if (::geteuid() == 0)
                ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), uid_, gid_), 0);
        }
    }
    void TearDown() override {
        if (running_) {
            running_->terminate();
            if (!running_->waitForFinished(10000))
                running_->kill();
            running_->waitForFinished(5000);
        }
        // The unpacked root was made read-only for a user who owns it; give it back for removal.
        if (!root_.isEmpty() && ::geteuid() != 0)
            RunQuiet("chmod", {"-R", "u+w", root_});
    }

    // A package of a launcher composed from the stripped image, unpacked into the root.
    void Install() {
        const QString config = work_.write("config.json", kConfig);
        const QString launcher = work_.file("stars-launcher");
        QByteArray out;
        ASSERT_EQ(
            RunQuiet(ProgramPath("ostra-pack"),
                     {"compose", "--image", image_, "--config", config, "-o", launcher}, &out),
            0)
            << out.toStdString();
        ASSERT_EQ(
            RunQuiet(ProgramPath("ostra-pack"),
                     {"package", "--deb", launcher, "--version", "1.0", "-o", work_.file("deb")},
                     &out),
            0)
            << out.toStdString();
        const QString deb = QString::fromUtf8(out).trimmed().split(u'\n').last();
        ASSERT_EQ(RunQuiet("dpkg-deb", {"-x", deb, root_}, &out), 0) << out.toStdString();
        // Owned by the one who unpacked it: not the player's to write.
        if (::geteuid() != 0)
            ASSERT_EQ(RunQuiet("chmod", {"-R", "a-w", root_}), 0);
    }

    // The command the menu entry runs, inside the unpacked root.
    QString MenuCommand() const {
        const QString entry =
            QString::fromUtf8(ReadFile(root_ + "/usr/share/applications/stargame.desktop"));
        for (const QString& line : entry.split(u'\n'))
            if (line.startsWith("Exec="))
                return root_ + line.mid(5);
        return {};
    }

    // Starts the launcher as the player, as the menu does: no working folder of the game's, no
    // XDG folders set (the defaults under the home), no display (offscreen).
    void Start() {
        running_ = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                                 "XDG_STATE_HOME", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(name);
        env.insert("HOME", home_);
        env.insert("TMPDIR", home_);
        env.insert("XDG_RUNTIME_DIR", runtime_);
        env.insert("OSTRA_TRACE", Trace());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        running_->setProcessEnvironment(env);
        running_->setWorkingDirectory(shared_.path());
        running_->setProcessChannelMode(QProcess::ForwardedChannels);
        const QString command = MenuCommand();
        ASSERT_FALSE(command.isEmpty());
        if (::geteuid() == 0)
            running_->start("setpriv",
                            {"--reuid=" + QString::number(uid_), "--regid=" + QString::number(gid_),
                             "--clear-groups", "--", command});
        else
            running_->start(command, {});
        ASSERT_TRUE(running_->waitForStarted(10000));
    }

    void Stop() {
        running_->terminate();
        if (!running_->waitForFinished(15000))
            running_->kill();
        running_->waitForFinished(5000);
        running_.reset();
    }

    QString Trace() const { return home_ + "/trace.log"; }
    QString Copy() const { return home_ + "/.local/share/stargame/GameClient12/StarGame.exe"; }

    bool WaitForTrace(const QByteArray& text) const {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            if (ReadFile(Trace()).contains(text))
                return true;
            if (running_ && running_->state() == QProcess::NotRunning)
                return ReadFile(Trace()).contains(text);
            QThread::msleep(50);
        }
        return false;
    }

    QString RunningProgram() const {
        return QFileInfo(QStringLiteral("/proc/%1/exe").arg(running_->processId()))
            .canonicalFilePath();
    }

    SharedFolder shared_;
    TempDir work_;
    QString image_, root_, home_, runtime_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::unique_ptr<QProcess> running_;
};

}  // namespace

TEST_F(InstalledLauncher, RunsFromThePlayersCopyAndRenewsItFromANewerPackage) {
    ASSERT_NO_FATAL_FAILURE(Install());
    const QStringList installed = Tree(root_);
    const QByteArray handOver = "hands over to " + QFile::encodeName(Copy());

    // First start: the game folder is made under the home and the launcher goes on from there.
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitForTrace(handOver + " (copied now)")) << ReadFile(Trace()).toStdString();
    ASSERT_TRUE(
        WaitForTrace("working folder: " + QFile::encodeName(QFileInfo(Copy()).absolutePath())))
        << ReadFile(Trace()).toStdString();
    EXPECT_EQ(RunningProgram(), Copy());
    Stop();
    const QFileInfo copy(Copy());
    EXPECT_TRUE(copy.isExecutable());
    EXPECT_EQ(copy.ownerId(), ::geteuid() == 0 ? uid_ : ::geteuid());
    EXPECT_EQ(ReadFile(Copy()), ReadFile(MenuCommand()));
    EXPECT_TRUE(
        ReadFile(home_ + "/.config/ostra/registry.ini")
            .contains(QByteArray("Path12=" + QFile::encodeName(QFileInfo(Copy()).absolutePath()))));

    // Next start: straight to the copy, nothing copied.
    QFile::remove(Trace());
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitForTrace("working folder: ")) << ReadFile(Trace()).toStdString();
    EXPECT_TRUE(ReadFile(Trace()).contains(QByteArray(handOver + "\n")))
        << ReadFile(Trace()).toStdString();
    EXPECT_EQ(RunningProgram(), Copy());
    Stop();

    // The player's copy made older than the package's launcher (its version note says 0.9.0.0):
    // the next start puts the package's launcher in its place.
    QByteArray bytes = ReadFile(Copy());
    const QByteArray note = QByteArray(QByteArray("游戏登陆器") + '\0' + "1.0.0.0");
    const qsizetype at = bytes.indexOf(note);
    ASSERT_GE(at, 0) << "no version note 1.0.0.0 in the launcher";
    bytes.replace(at, note.size(), QByteArray(QByteArray("游戏登陆器") + '\0' + "0.9.0.0"));
    {
        QFile f(Copy());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QFile::remove(Trace());
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitForTrace(handOver + " (copied now)")) << ReadFile(Trace()).toStdString();
    ASSERT_TRUE(WaitForTrace("working folder: ")) << ReadFile(Trace()).toStdString();
    Stop();
    EXPECT_EQ(ReadFile(Copy()), ReadFile(MenuCommand()));

    // Nothing was ever written where the package installed the launcher.
    EXPECT_EQ(Tree(root_), installed);
}
