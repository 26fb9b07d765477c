// Pressing start once logged in: every refusal, the environment file, and the real game client
// stand-in (ostra-fakeclient) started in the game directory, checked field by field.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "core/client_app.h"
#include "platform/program_start.h"
#include "support/fake_clock.h"
#include "support/fault_support.h"
#include "support/pe_builder.h"
#include "support/recording_prompt.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"

using namespace ostra;

namespace {

// Each test starts with a login, a chosen server, a resolution and a game directory already filled
// into the app's state, so StartGame gets past its checks. The fake client is told through an
// environment variable where to write its report, and the tests read that report back.
class StartTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders_.emplace(tmp_.path());
        record_.sTitle = "start test";
        record_.ServerListURL = "local";
        record_.sAppName = "Ostra";
        record_.nGMChannel = 3;
        record_.sGameAddress = "http://game/";
        core::ClientAppServices services{&clock_, &http_, &prompt_, [this] { return record_; },
                                         &catalogue::StartServerListDownload};
        services.registryFile = tmp_.file("registry.ini");
        services.desktopFolder = tmp_.file("Desktop");
        app_ = std::make_unique<core::TuClientApp>(services);
        app_->SetView(&view_);
        auto& s = app_->State();
        s.login.g_sUserId = "u-1";
        s.login.g_sAccount = "玩家";
        s.login.g_sToken = "tok";
        s.selection.g_nServerId = 101;
        s.selection.g_sServerName = "烈焰";
        s.selection.g_sServerIP = "127.0.0.1";
        s.selection.g_nServerPort = 7000;
        s.settings.g_sResolution = "1366x768";
        games_ = tmp_.file("games") + u'/';
        s.game.g_sVornPath = games_;
        QDir().mkpath(games_);
        report_ = tmp_.file("report.json");
        // The variable is set before any start, so the started client inherits it. TearDown
        // removes it again.
        qputenv("OSTRA_FAKECLIENT_REPORT", QFile::encodeName(report_));
    }
    void TearDown() override {
        app_.reset();
        folders_.reset();
        qunsetenv("OSTRA_FAKECLIENT_REPORT");
    }
    void InstallClient(const QString& name) {
        QFile::link(test::ProgramPath("ostra-fakeclient"), games_ + name);
    }
    QJsonObject Report() {
        QElapsedTimer t;
        t.start();
        // First waits up to 15 s for the report file to appear.
        while (!QFile::exists(report_) && t.elapsed() < 15000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The client writes its report and exits; give it the moment to finish writing.
        QElapsedTimer settle;
        settle.start();
        QJsonObject report;
        // Then waits up to 5 s more until the file parses to a non-empty object, because it can
        // exist before it is fully written. An empty object comes back if it never does.
        while (settle.elapsed() < 5000 &&
               (report = QJsonDocument::fromJson(test::ReadFile(report_)).object()).isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return report;
    }

    test::TempDir tmp_;
    std::optional<test::UserFolders> folders_;
    test::FakeClock clock_;
    platform::QtHttpClient http_;
    test::RecordingPrompt prompt_;
    test::RecordingView view_;
    appendix::TLauncherConfig record_;
    std::unique_ptr<core::TuClientApp> app_;
    QString games_, report_;
};

}  // namespace

TEST_F(StartTest, ClassicClientReceivesRecordAndEnvironment) {
    InstallClient("Game.exe");
    // A descriptor of the launcher's that a careless start would hand down.
    const int held = ::open(QFile::encodeName(games_).constData(), O_RDONLY | O_DIRECTORY);
    // A descriptor number of at least 3 shows a real descriptor beyond the standard three. It
    // stays open across StartGame.
    ASSERT_GE(held, 3);
    app_->StartGame();
    ::close(held);
    const QJsonObject report = Report();
    // The client must report only descriptors 0, 1 and 2, so the held directory descriptor was not
    // passed down to it.
    EXPECT_EQ(report["descriptors"].toArray(), (QJsonArray{0, 1, 2}));
    ASSERT_FALSE(report.isEmpty());
    EXPECT_FALSE(report.contains("error")) << report.value("error").toString().toStdString();
    const QJsonObject r = report["launchRecord"].toObject();
    EXPECT_EQ(r["sServerName"].toString(), "烈焰");
    EXPECT_EQ(r["sServerIP"].toString(), "127.0.0.1");
    EXPECT_EQ(r["nServerPort"].toInt(), 7000);
    EXPECT_EQ(r["nScreenWidth"].toInt(), 1024);
    EXPECT_EQ(r["btByte375"].toInt(), 9);
    EXPECT_EQ(report["launchRecordLength"].toInt(), 1032);
    EXPECT_EQ(QDir(report["workingDirectory"].toString()), QDir(games_));
    const QJsonObject env = report["environment"].toObject();
    EXPECT_EQ(env["user_id"].toString(), "u-1");
    EXPECT_EQ(env["user_name"].toString(), "玩家");
    EXPECT_EQ(env["serverId"].toInt(), 101);
    EXPECT_EQ(env["resolution"].toString(), "1366x768");
    EXPECT_EQ(env["modlist"].toString(), "http://game/");
    // A start consumes the login and ends the launcher.
    EXPECT_TRUE(app_->State().login.g_sUserId.isEmpty());
    EXPECT_TRUE(prompt_.boxes.isEmpty());
}

TEST_F(StartTest, UnityClientFindsItsEnvironmentFileInItsDataFolder) {
    app_->State().game.g_sGameType = "vn25D";
    InstallClient("hyOstra3D.exe");
    // The game type "vn25D" makes the launcher start hyOstra3D.exe and put env.json under its data
    // folder. The test creates that folder beforehand.
    QDir().mkpath(games_ + "hyOstra3D_Data/StreamingAssets");
    app_->StartGame();
    const QJsonObject report = Report();
    ASSERT_FALSE(report.isEmpty());
    EXPECT_FALSE(report.contains("error")) << report.value("error").toString().toStdString();
    EXPECT_EQ(report["clientType"].toString(), "vn25D");
    EXPECT_TRUE(report["environmentFile"].toString().endsWith("hyOstra3D_Data/StreamingAssets/env.json"));
    EXPECT_EQ(report["environment"].toObject()["user_id"].toString(), "u-1");
}

TEST_F(StartTest, Refusals) {
    auto& s = app_->State();
    // No server chosen.
    s.selection.g_nServerId = 0;
    // A server id of 0 counts as no server chosen. This check comes before any look at the client
    // file.
    app_->StartGame();
    ASSERT_EQ(prompt_.boxes.size(), 1);
    EXPECT_EQ(prompt_.boxes[0].text, "请先选择游戏区！");
    EXPECT_EQ(prompt_.boxes[0].title, "提示");
    EXPECT_EQ(prompt_.boxes[0].icon, view::PromptIcon::Error);
    s.selection.g_nServerId = 101;
    // No client file.
    app_->StartGame();
    // With a server chosen but no client installed, the refusal shows as a red status line, not as
    // a box.
    EXPECT_EQ(view_.statusLines.last(), "客户端文件“Game.exe”不存在，无法启动游戏");
    EXPECT_EQ(view_.statusColours.last(), QColor(255, 0, 0));
    // No more clients allowed.
    InstallClient("Game.exe");
    // A client limit of 0 is refused with a box. The limit is set back to 3 afterwards.
    app_->ServerInfo().FMaxClient = 0;
    app_->StartGame();
    EXPECT_EQ(prompt_.boxes.last().text, "不可打开更多的客户端！");
    app_->ServerInfo().FMaxClient = 3;
    EXPECT_FALSE(s.login.g_sUserId.isEmpty());  // none of these used up the login
}

TEST_F(StartTest, AnUnwritableEnvironmentFileEndsTheStartAndKeepsTheLogin) {
    InstallClient("Game.exe");
    // A directory in place of env.json makes the write fail. The start must stop with an error box
    // before the client is started, so no report appears.
    QDir().mkpath(games_ + "env.json");  // a folder where the file must go
    app_->StartGame();
    ASSERT_EQ(prompt_.boxes.size(), 1);
    EXPECT_EQ(prompt_.boxes[0].icon, view::PromptIcon::Error);
    EXPECT_FALSE(app_->State().login.g_sUserId.isEmpty());
    EXPECT_FALSE(QFile::exists(report_));
}

TEST_F(StartTest, AFullDiskEndsTheStartAndKeepsTheOldEnvironmentFile) {
    InstallClient("Game.exe");
    tmp_.write("games/env.json", "the last start's file");
    {
        // The disk stays full only inside this scope, so only StartGame runs under it.
        test::DiskFull full(64);
        app_->StartGame();
    }
    ASSERT_EQ(prompt_.boxes.size(), 1);
    EXPECT_EQ(prompt_.boxes[0].icon, view::PromptIcon::Error);
    EXPECT_FALSE(prompt_.boxes[0].text.isEmpty());
    // The old file keeps its contents.
    EXPECT_EQ(test::ReadFile(games_ + "env.json"), "the last start's file");
    // The directory listing, hidden files included, shows no file left over from the failed write.
    EXPECT_EQ(QDir(games_).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase),
              QStringList({"env.json", "Game.exe"}));
    EXPECT_FALSE(app_->State().login.g_sUserId.isEmpty());
    EXPECT_FALSE(QFile::exists(report_));
}

TEST_F(StartTest, AClientThatCannotStartLeavesTheLauncherOpen) {
    // The file has no execute permission, so starting it fails after the environment file was
    // written and the login was used.
    tmp_.write("games/Game.exe", "not a program");  // no execute permission
    app_->StartGame();
    EXPECT_TRUE(view_.statusLines.last().startsWith("游戏启动失败.Error:"));
    EXPECT_TRUE(QFile::exists(games_ + "env.json"));    // written before the start
    EXPECT_TRUE(app_->State().login.g_sUserId.isEmpty());  // the login is used up
}

TEST_F(StartTest, AClientInAnotherLetterCaseStartsUnderItsOwnName) {
    // The launcher finds the lower-case file and starts it under that name, as the client's
    // "program" field confirms.
    InstallClient("game.exe");  // copied from a Windows machine that does not mind case
    app_->StartGame();
    const QJsonObject report = Report();
    ASSERT_FALSE(report.isEmpty()) << view_.statusLines.join('\n').toStdString();
    EXPECT_EQ(report["program"].toString(), "game.exe");
    EXPECT_FALSE(report.contains("error")) << report.value("error").toString().toStdString();
}

TEST_F(StartTest, AWindowsClientWhoseRunnerIsMissingSaysWhichAndWhereToSetIt) {
    // A minimal PE image with the owner's execute bit set. This start has to go through the
    // configured Windows runner.
    const QString client = tmp_.write("games/Game.exe", test::BuildPeFile({}).bytes);
    QFile::setPermissions(client, QFile::permissions(client) | QFileDevice::ExeOwner);
    for (const QString& runner : {QStringLiteral("no-such-runner --debug"), QString()}) {
        // The login is put back each round, so the second start is not stopped early by the checks
        // for a missing login.
        app_->State().login.g_sUserId = "u-1";
        app_->State().settings.g_sWindowsRunner = runner;
        app_->StartGame();
        const QString line = view_.statusLines.last();
        // The status line names the first word of the runner setting, or "wine" when the setting
        // is empty. It also names the settings file and its [Runner] section.
        EXPECT_TRUE(line.contains(runner.isEmpty() ? "“wine”" : "“no-such-runner”"))
            << line.toStdString();
        EXPECT_TRUE(line.contains(platform::RunnerSettingsFile())) << line.toStdString();
        EXPECT_TRUE(line.contains("[Runner]"));
        // The runner message replaces the generic start failure, so "Error:" must not appear.
        EXPECT_FALSE(line.contains("Error:"));
    }
    EXPECT_FALSE(QFile::exists(report_));
}

// With no login, the account edit is checked before the password edit. Each empty edit gives its
// own box.
TEST_F(StartTest, WithoutALoginTheEditsAreChecked) {
    app_->State().login.g_sUserId.clear();
    app_->StartGame();
    EXPECT_EQ(prompt_.boxes.last().text, "用户名不能为空！");
    view_.accountText = "someone";
    app_->StartGame();
    EXPECT_EQ(prompt_.boxes.last().text, "密码不能为空！");
    // The typed account is stored even though the start stops at the missing password.
    EXPECT_EQ(app_->State().login.g_sLoginAccount, "someone");
}
