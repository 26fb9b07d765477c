// The start's single-instance guard where its folder is not as it should be: a lock file that
// cannot be opened ends the start with a box (the copy must not run blind beside another), and
// an activation socket that still answers belongs to a live copy and is left alone.
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/launcher_startup.h"
#include "core/relocation.h"
#include "platform/drive_table.h"
#include "platform/single_instance.h"
#include "support/recording_prompt.h"
#include "support/temp_dir.h"

using namespace ostra;
using test::TempDir;

namespace {

class ThirtyTwoBits : public platform::Display {
  public:
    std::optional<int> CurrentBitsPerPixel() const override { return 32; }
    int ChangeBitsPerPixel(int) override { return 0; }
};

class NoRelocation : public core::RelocationActions {
  public:
    void WriteRelocateScript(const QString&, const QString&) override { ++calls; }
    void NotifyAssociationsChanged() override {}
    void Minimise() override {}
    void RequestTermination() override {}
    int calls = 0;
};

// A private runtime folder for the lock and the socket, and the working folder put back.
struct Start {
    TempDir dir;
    QString runtime = dir.file("runtime");
    QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    QString savedCwd = QDir::currentPath();
    platform::LinuxDriveTable drives;
    ThirtyTwoBits display;
    test::RecordingPrompt prompt;
    NoRelocation relocation;
    Start() {
        QDir().mkpath(runtime);
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    ~Start() {
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        QDir::setCurrent(savedCwd);
    }
    core::LauncherStartup::Outcome Run(core::LauncherStartup& startup) {
        return startup.Run("Title", [] {});
    }
    core::LauncherStartup Make() {
        return core::LauncherStartup({drives, display, prompt, relocation},
                                     dir.file("game/launcher"));
    }
};

}  // namespace

TEST(LauncherStartup, ALockFileThatCannotBeOpenedEndsTheStartWithABox) {
    Start s;
    const platform::SingleInstance probe(core::LauncherStartup::MutexName("Title"));
    // Something that is not a file stands where the lock goes.
    ASSERT_TRUE(QDir().mkpath(probe.lockPath()));
    QDir().mkpath(s.dir.file("game"));
    core::LauncherStartup startup = s.Make();
    EXPECT_EQ(s.Run(startup), core::LauncherStartup::Outcome::Refused);
    ASSERT_EQ(s.prompt.boxes.size(), 1);
    EXPECT_EQ(s.prompt.boxes[0].title, "提示");
    EXPECT_EQ(s.prompt.boxes[0].text, QString::fromUtf8(core::kLockFailureText));
    EXPECT_EQ(s.relocation.calls, 0);
}

TEST(LauncherStartup, ALiveActivationSocketIsNeverDeleted) {
    Start s;
    const platform::SingleInstance probe(core::LauncherStartup::MutexName("Title"));
    // A copy that answers on the socket while nobody holds the lock.
    QLocalServer live;
    ASSERT_TRUE(live.listen(probe.socketPath()));
    QDir().mkpath(s.dir.file("game"));
    core::LauncherStartup startup = s.Make();
    EXPECT_EQ(s.Run(startup), core::LauncherStartup::Outcome::Started);
    EXPECT_TRUE(QFileInfo::exists(probe.socketPath()));
    QLocalSocket peer;
    peer.connectToServer(probe.socketPath());
    EXPECT_TRUE(peer.waitForConnected(2000));
}
