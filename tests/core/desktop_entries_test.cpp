// The desktop shortcut and the applications-menu entry start a launcher file that exists — the
// copy the launcher made in the game folder, or the launcher itself when it runs from the client
// folder — and show an icon file the launcher wrote.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "catalogue/list_service.h"
#include "core/client_app.h"
#include "launch/desktop_entry.h"
#include "support/fake_clock.h"
#include "support/recording_prompt.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"

using namespace ostra;

namespace {

class DesktopEntries : public ::testing::Test {
  protected:
    void SetUp() override {
        folders_.emplace(tmp_.path());
        record_.sTitle = QStringLiteral("桌面测试");
        record_.ServerListURL = QStringLiteral("local");
        record_.sAppName = QStringLiteral("Ostra");
        record_.nGMChannel = 5;
    }
    void TearDown() override { folders_.reset(); }

    std::unique_ptr<core::TuClientApp> Make(const QString& executable) {
        core::ClientAppServices services{&clock_, &http_, &prompt_, [this] { return record_; },
                                         &catalogue::StartServerListDownload};
        services.executablePath = executable;
        services.registryFile = tmp_.file("registry.ini");
        services.desktopFolder = tmp_.file("Desktop");
        services.iconPng = QByteArray("\x89PNG the icon", 13);
        services.clientRunAtStartup = false;
        auto app = std::make_unique<core::TuClientApp>(services);
        app->SetView(&view_);
        return app;
    }

    QString Data() const {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    }

    // The target and icon of an entry, after checking both exist.
    void ExpectEntryLeadsTo(const QString& entry, const QString& target) {
        const QString text = QString::fromUtf8(test::ReadFile(entry));
        ASSERT_FALSE(text.isEmpty()) << entry.toStdString();
        EXPECT_EQ(launch::DesktopEntryExecTarget(text), target) << text.toStdString();
        EXPECT_TRUE(QFileInfo(target).isFile());
        const QString icon = Data() + "/icons/hicolor/256x256/apps/ostra-Ostra.png";
        EXPECT_TRUE(text.contains("\nIcon=" + icon + "\n")) << text.toStdString();
        EXPECT_EQ(test::ReadFile(icon), QByteArray("\x89PNG the icon", 13));
    }

    test::TempDir tmp_;
    std::optional<test::UserFolders> folders_;
    test::FakeClock clock_;
    platform::QtHttpClient http_;
    test::RecordingPrompt prompt_;
    test::RecordingView view_;
    appendix::TLauncherConfig record_;
};

}  // namespace

TEST_F(DesktopEntries, FromElsewhereTheyStartTheCopyInTheGameFolder) {
    const QString launcher = tmp_.write("downloads/ostra-setup", "launcher");
    auto app = Make(launcher);
    app->DecideGameDirectory();
    app->CreateDesktopShortcut();
    const QString copy = tmp_.file("downloads/GameClient5/Ostra.exe");
    ASSERT_TRUE(QFileInfo(copy).isFile());
    ExpectEntryLeadsTo(tmp_.file("Desktop/Ostra.desktop"), copy);
    ExpectEntryLeadsTo(Data() + "/applications/ostra-Ostra.desktop", copy);
    // The menu entry names the window class the running launcher carries.
    EXPECT_TRUE(test::ReadFile(Data() + "/applications/ostra-Ostra.desktop")
                    .contains("\nStartupWMClass=ostra-Ostra\n"));
}

TEST_F(DesktopEntries, FromTheClientFolderTheyStartTheLauncherItself) {
    const QString client = tmp_.file("client") + u'/';
    for (const char* folder : {"mod_launcher", "mod_devo"}) QDir().mkpath(client + folder);
    tmp_.write("client/libcocos2d.dll", "dll");
    const QString launcher = tmp_.write("client/my-launcher", "launcher");
    auto app = Make(launcher);
    app->DecideGameDirectory();
    ASSERT_EQ(app->State().game.g_sVornPath, client);
    app->CreateDesktopShortcut();
    // No copy was made, so no "Ostra.exe" to point at.
    EXPECT_FALSE(QFileInfo::exists(client + "Ostra.exe"));
    ExpectEntryLeadsTo(tmp_.file("Desktop/Ostra.desktop"), launcher);
    ExpectEntryLeadsTo(Data() + "/applications/ostra-Ostra.desktop", launcher);
}

TEST_F(DesktopEntries, AnOlderShortcutToAMissingCopyIsMended) {
    // What launchers wrote before: Exec at a copy they never made.
    const QString client = tmp_.file("client") + u'/';
    for (const char* folder : {"mod_launcher", "mod_devo"}) QDir().mkpath(client + folder);
    tmp_.write("client/libcocos2d.dll", "dll");
    const QString launcher = tmp_.write("client/my-launcher", "launcher");
    const QString missing = client + "Ostra.exe";
    tmp_.write("Desktop/Ostra.desktop",
               QStringLiteral("[Desktop Entry]\nType=Application\nName=Ostra\nExec=\"%1\"\n"
                              "Path=%2\nIcon=%1\nTerminal=false\n")
                   .arg(missing, QFileInfo(missing).absolutePath())
                   .toUtf8());
    // The player's own shortcut of another name is nobody's business.
    const QByteArray own = "[Desktop Entry]\nType=Application\nName=Mine\nExec=/nowhere\n";
    tmp_.write("Desktop/Mine.desktop", own);
    auto app = Make(launcher);
    app->DecideGameDirectory();
    app->CreateDesktopShortcut();
    ExpectEntryLeadsTo(tmp_.file("Desktop/Ostra.desktop"), launcher);
    EXPECT_EQ(test::ReadFile(tmp_.file("Desktop/Mine.desktop")), own);
}
