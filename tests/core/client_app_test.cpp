// The controller's start-up check against the reference list service on 127.0.0.1: the main
// path to a filled tree, each fallback with its status lines, the cache, the local test mode and
// broken lists. The clock is the test's; the server list really arrives on a worker thread.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <gtest/gtest.h>

#include "core/client_app.h"
#include "devserver/fault_proxy.h"
#include "devserver/list_service_server.h"
#include "devserver/served_on_loopback.h"
#include "launch/environment_file.h"
#include "launch/settings_file.h"
#include "platform/termination.h"
#include "state/launcher_state.h"
#include "support/fake_clock.h"
#include "support/fault_support.h"
#include "support/recording_prompt.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"

using namespace ostra;

namespace {

const char* kData = R"({
  "index": ["{base}/gsl/auth/mod_list_auth/m.json"],
  "modLists": {
    "m.json": {"modData": [{"srvlist": "{base}/gsl/auth/server_list_auth/s.json", "noticeURL": "{base}/n"}]},
    "other.json": {"modData": [{"srvlist": "{base}/gsl/auth/server_list_auth/other.json"}]},
    "notjson.json": {"modData": [{"srvlist": "{base}/gsl/auth/server_list_auth/notjson.json"}]},
    "shape.json": {"modData": [{"srvlist": "{base}/gsl/auth/server_list_auth/shape.json"}]},
    "types.json": {"modData": [{"srvlist": "{base}/gsl/auth/server_list_auth/types.json"}]},
    "empty.json": {"modData": [{"srvlist": "{base}/gsl/auth/server_list_auth/empty.json"}]},
    "huge.json": {"modData": [{"srvlist": "{base}/gsl/auth/server_list_auth/huge.json"}]},
    "cipher.json": {"customData": {"isEncrypt": 1},
                    "modData": [{"srvlist": "{base}/gsl/auth/server_list_auth/cipher.json"}]}
  },
  "serverLists": {
    "s.json": {"srvRoot": "r", "serverGroup": [{"tag": 1, "name": "一区"}, {"tag": 2, "name": "二区"}],
               "serverData": [
                 {"tag": 2, "srvid": 21, "port": 7000, "state": 1, "srvname": "X", "srvip": "127.0.0.1"},
                 {"tag": 1, "srvid": 11, "port": 7000, "state": 2, "srvname": "A", "srvip": "127.0.0.1"},
                 {"tag": 1, "srvid": 12, "port": 7000, "state": 4, "srvname": "B", "srvip": "127.0.0.1"},
                 {"tag": 1, "srvid": 13, "port": 7000, "state": 9, "srvname": "C", "srvip": "127.0.0.1"}]},
    "other.json": {"serverGroup": [{"tag": 5, "name": "备用"}],
                   "serverData": [{"tag": 5, "srvid": 51, "port": 7100, "srvname": "Z", "srvip": "10.1.1.1"}]},
    "notjson.json": "<html>maintenance</html>",
    "shape.json": "[1, 2, 3]",
    "types.json": {"serverGroup": "none", "serverData": {"tag": "x"}},
    "empty.json": "",
    "huge.json": {},
    "cipher.json": "WmI1dlJhOWVnYXJiYWdlIGdhcmJhZ2U="
  },
  "faults": {"/gsl/auth/server_list_auth/huge.json": {"mode": "huge"}}
})";

// The line of a failed list with the saved one shown: why in the middle, the retry at the end.
bool IsSavedListLine(const QString& line) {
    return line.startsWith(QStringLiteral("服务器列表获取失败(")) &&
           line.endsWith(QStringLiteral("),显示的是上次保存的服务器列表,30秒后重试"));
}
const QString kAsking = QStringLiteral("正在获取服务器列表…");

class ClientAppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folders_.emplace(tmp_.path());
        list_ = std::make_unique<ListHost>(QJsonDocument::fromJson(kData).object());
        ASSERT_GT(list_->port(), 0);
        record_.sTitle = QStringLiteral("测试启动器");
        record_.ServerListURL = Url("/gsl/main/index");
    }
    void TearDown() override {
        folders_.reset();
        platform::WithdrawTerminationRequest();
    }

    QString Url(const QString& path) const { return list_->base() + path; }

    std::unique_ptr<core::TuClientApp> Make(platform::IClock* clock = nullptr) {
        core::ClientAppServices services{clock ? clock : &clock_, &http_, &prompt_,
                                         [this] { return record_; },
                                         &catalogue::StartServerListDownload};
        // Everything the start-up check writes stays in the test's folder.
        services.executablePath = tmp_.write("launcher/ostra", "launcher");
        services.registryFile = tmp_.file("registry.ini");
        services.desktopFolder = tmp_.file("Desktop");
        services.clientRunAtStartup = false;
        auto app = std::make_unique<core::TuClientApp>(services);
        app->SetView(&view_);
        return app;
    }

    // Lets the worker's report reach the main thread: a real transfer on loopback.
    bool WaitFor(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 15000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    bool WaitForStatus(const QString& line) {
        return WaitFor([&] { return view_.statusLines.contains(line); });
    }
    bool WaitForSavedListLine() {
        return WaitFor([&] {
            return !view_.statusLines.isEmpty() && IsSavedListLine(view_.statusLines.last());
        });
    }

    QStringList Captions() const {
        QStringList out;
        for (const view::ServerTreeGroup& g : view_.treeGroups) {
            out << g.caption;
            for (const view::ServerTreeNode& n : g.servers) out << "  " + n.caption;
        }
        return out;
    }

    test::TempDir tmp_;
    std::optional<test::UserFolders> folders_;
    using ListHost = devserver::ServedOnLoopback<devserver::ListService>;
    std::unique_ptr<ListHost> list_;
    test::FakeClock clock_;
    test::ShortTimeoutHttp http_;  // the fault tests cap its time-outs
    test::RecordingPrompt prompt_;
    test::RecordingView view_;
    appendix::TLauncherConfig record_;
};

}  // namespace

TEST_F(ClientAppTest, MainPathFillsTheTree) {
    // The player last chose server 12; the settings file brings it back.
    state::TLauncherState saved;
    saved.selection.g_nServerId = 12;
    launch::WriteSettingsFile(launch::SettingsFilePath(record_.sTitle), saved);

    auto app = Make();
    app->Open();
    EXPECT_TRUE(app->StartupTimer().isActive());
    app->StartupCheck();
    EXPECT_FALSE(app->StartupTimer().isActive());
    EXPECT_FALSE(app->CheckVer());
    ASSERT_TRUE(WaitForStatus("服务器列表信息获取完毕"));

    EXPECT_EQ(Captions(), QStringList({"一区", "  C", "  B-维护", "  A-畅通", "二区", "  X-新服"}));
    EXPECT_EQ(view_.treeGroups[0].image, 0);
    EXPECT_EQ(view_.treeGroups[0].servers[0].image, 1);
    EXPECT_EQ(view_.selected, std::make_pair(0, 1));  // server 12
    EXPECT_TRUE(app->State().g_boTreeFilled);
    EXPECT_GE(view_.noticeShown, 1);
    EXPECT_EQ(view_.buttonEnabled.value(view::ViewButton::Start, true), false);
    EXPECT_EQ(view_.statusLines, QStringList({kAsking, "更新登陆器列表完成...",
                                              "开始请求服务器列表信息", "服务器列表信息获取完毕"}));
    EXPECT_EQ(view_.statusColours.first(), QColor(0, 255, 0));
    // The list that loaded is the next run's cache.
    state::TSettingsState cache;
    launch::LoadServerListCache(launch::ServerListCachePath(record_.sTitle), cache);
    EXPECT_TRUE(cache.g_sServerListCache.contains("\"srvname\":\"X\""));
    EXPECT_EQ(view_.resolutionEntries.size(), 10);
    EXPECT_EQ(view_.resolutionSelected, 8);
}

TEST_F(ClientAppTest, AServerListArrivingWhileTheCheckStillRuns) {
    // The transfer finishes at once, in the middle of the mod-list request that started it.
    core::ClientAppServices services{
        &clock_, &http_, &prompt_, [this] { return record_; },
        [this](const QUrl& url, QObject*, catalogue::ServerListCallbacks callbacks) -> QThread* {
            callbacks.started();
            callbacks.finished(http_.Get(url, {}).body);
            return nullptr;
        }};
    services.executablePath = tmp_.write("launcher/ostra", "launcher");
    services.registryFile = tmp_.file("registry.ini");
    services.desktopFolder = tmp_.file("Desktop");
    services.clientRunAtStartup = false;
    core::TuClientApp app(services);
    app.SetView(&view_);
    app.StartupCheck();
    EXPECT_FALSE(app.CheckVer());
    // Loaded once, kept: nothing later in the check cleared it.
    EXPECT_EQ(Captions(), QStringList({"一区", "  C", "  B-维护", "  A-畅通", "二区", "  X-新服"}));
    EXPECT_EQ(view_.statusLines, QStringList({kAsking, "开始请求服务器列表信息",
                                              "服务器列表信息获取完毕", "更新登陆器列表完成..."}));
    EXPECT_EQ(app.ServerInfo().FServerList.Count(), 4);
}

TEST_F(ClientAppTest, WithoutARememberedServerTheFirstIsSelected) {
    auto app = Make();
    app->StartupCheck();
    ASSERT_TRUE(WaitForStatus("服务器列表信息获取完毕"));
    EXPECT_EQ(view_.selected, std::make_pair(0, 0));
}

TEST_F(ClientAppTest, FallsBackThroughTheBackupAddresses) {
    list_->service().SetFault("/gsl/main/index", {"500", -1});
    record_.ServerListURL2 = "http://127.0.0.1:1/unreachable.json";
    record_.ServerListURL3 = Url("/backup/other.json");
    auto app = Make();
    EXPECT_TRUE(app->CheckServerInfo());
    ASSERT_TRUE(WaitForStatus("服务器列表信息获取完毕"));
    EXPECT_EQ(
        view_.statusLines,
        QStringList({kAsking, "获取主服务器列表信息失败,正在尝试获取1号备用列表",
                     "获取1号备用服务器列表信息失败,正在尝试获取2号备用列表",
                     "更新登陆器列表完成...", "开始请求服务器列表信息", "服务器列表信息获取完毕"}));
    EXPECT_EQ(Captions(), QStringList({"备用", "  Z"}));
}

TEST_F(ClientAppTest, EveryListFailingShowsTheCacheOrNothing) {
    list_->service().SetFault("/gsl/main/index", {"500", -1});
    // Each step, then why, and when the list is asked again.
    const QStringList failing = {kAsking, "获取主服务器列表信息失败,正在尝试获取1号备用列表",
                                 "获取1号备用服务器列表信息失败,正在尝试获取2号备用列表"};
    {
        auto app = Make();
        EXPECT_FALSE(app->CheckServerInfo());
        EXPECT_EQ(
            view_.statusLines,
            failing +
                QStringList(
                    {"服务器列表获取失败(服务器返回错误 500),也没有保存的服务器列表,30秒后重试"}));
        EXPECT_TRUE(app->ListRetryTimer().isActive());
        EXPECT_TRUE(view_.treeGroups.isEmpty());
        EXPECT_EQ(view_.statusColours.last(), QColor(255, 0, 0));
    }
    state::TSettingsState cache;
    cache.g_sServerListCache = QStringLiteral(
        R"({"serverGroup":[{"tag":1,"name":"缓存"}],"serverData":[{"tag":1,"srvid":1,"port":7000,"srvname":"Q"}]})");
    launch::SaveServerListCache(launch::ServerListCachePath(record_.sTitle), cache);
    view_ = test::RecordingView();
    auto app = Make();
    EXPECT_TRUE(app->CheckServerInfo());
    EXPECT_EQ(view_.statusLines,
              failing + QStringList({"服务器列表获取失败(服务器返回错误 "
                                     "500),显示的是上次保存的服务器列表,30秒后重试"}));
    EXPECT_EQ(Captions(), QStringList({"缓存", "  Q"}));
}

TEST_F(ClientAppTest, RememberedServerAndCachedListOutlastAReboot) {
    {
        auto app = Make();
        app->Open();
        ASSERT_TRUE(WaitFor([&] { return !app->CheckVer(); }));
        ASSERT_TRUE(WaitForStatus("服务器列表信息获取完毕"));
        app->State().selection.g_nServerId = 13;  // the player's choice, saved at the end
    }
    // The reboot empties the temporary folder; the list service is down afterwards.
    ASSERT_TRUE(QDir(tmp_.file("tmp")).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(tmp_.file("tmp")));
    list_->service().SetFault("/gsl/main/index", {"500", -1});
    view_ = test::RecordingView();
    auto app = Make();
    EXPECT_TRUE(app->CheckServerInfo());
    EXPECT_EQ(Captions(), QStringList({"一区", "  C", "  B-维护", "  A-畅通", "二区", "  X-新服"}));
    EXPECT_EQ(view_.selected, std::make_pair(0, 0));  // server 13
}

TEST_F(ClientAppTest, ServerListThatCannotBeFetchedShowsTheSavedOne) {
    state::TSettingsState cache;
    cache.g_sServerListCache = QStringLiteral(
        R"({"serverGroup":[{"tag":1,"name":"缓存"}],"serverData":[{"tag":1,"srvid":1,"port":7000,"srvname":"Q"}]})");
    // The mod list loads; its server list is refused by the service.
    list_->service().SetFault("/gsl/auth/server_list_auth/s.json", {"500", -1});
    {
        auto app = Make();
        EXPECT_TRUE(app->CheckServerInfo());
        ASSERT_TRUE(WaitForStatus(
            "服务器列表获取失败(服务器返回错误 500),也没有保存的服务器列表,30秒后重试"));
        EXPECT_TRUE(view_.treeGroups.isEmpty());
    }
    launch::SaveServerListCache(launch::ServerListCachePath(record_.sTitle), cache);
    view_ = test::RecordingView();
    auto app = Make();
    EXPECT_TRUE(app->CheckServerInfo());
    ASSERT_TRUE(WaitForStatus(
        "服务器列表获取失败(服务器返回错误 500),显示的是上次保存的服务器列表,30秒后重试"));
    EXPECT_EQ(Captions(), QStringList({"缓存", "  Q"}));
    EXPECT_EQ(view_.statusColours.last(), QColor(255, 255, 0));
}

TEST_F(ClientAppTest, ListArrivingWhileAClientRunHoldsTheTreeConnectsWhenTheRunEnds) {
    for (const bool playerChose : {false, true}) {
        SCOPED_TRACE(playerChose ? "the player chose meanwhile" : "nobody chose");
        view_ = test::RecordingView();
        view_.treeEnabled = false;  // the client run started first and holds the tree
        auto app = Make();
        app->Open();
        ASSERT_TRUE(WaitFor([&] { return !app->CheckVer(); }));
        ASSERT_TRUE(WaitForStatus("服务器列表信息获取完毕"));
        EXPECT_FALSE(app->State().g_boTreeFilled);
        if (playerChose)
            app->ServerComboboxChange(-1);
        // The run ends: the download manager gives the tree back.
        view_.SetServerTreeEnabled(true);
        Q_EMIT app->DownManager().RunClosed();
        EXPECT_EQ(app->State().g_boTreeFilled, !playerChose);
        // Once only: a later run's end does not connect again.
        app->State().g_boTreeFilled = false;
        Q_EMIT app->DownManager().RunClosed();
        EXPECT_FALSE(app->State().g_boTreeFilled);
    }
}

// The real wait, so the window would paint and a close could end it; the spacing asked is noted.
class WaitingClock : public platform::SystemClock {
  public:
    void Sleep(qint64 ms) override {
        sleeps << ms;
        platform::SystemClock::Sleep(ms);
    }
    QList<qint64> sleeps;
};

TEST_F(ClientAppTest, ClosingWhileTheListServiceHangsOrIsRetriedEndsTheLauncherAtOnce) {
    for (const bool hangs : {true, false}) {
        SCOPED_TRACE(hangs ? "a request hangs" : "the retry spacing runs");
        platform::WithdrawTerminationRequest();
        devserver::FaultProxy proxy(list_->port());
        ASSERT_GT(proxy.Start(), 0);
        if (hangs)
            proxy.SetFault({devserver::ProxyFault::Mode::Stall, 0});  // the reply never comes
        else
            // An index without data is asked again after the 10 s spacing.
            list_->service().SetFault("/gsl/main/index", {"notjson", -1});
        record_.ServerListURL = proxy.base() + "/gsl/main/index";
        view_ = test::RecordingView();
        WaitingClock clock;
        auto app = Make(&clock);
        state::TLauncherState& state = app->State();
        app->Open();
        // The close button, half a second into the wait (the first attempt has long been
        // answered by then when the service answers at all).
        QElapsedTimer sinceClose;
        test::TickCounter painting;
        QTimer::singleShot(500, [&] {
            state.login.g_sLoginAccount = QStringLiteral("closing-player");
            sinceClose.start();
            app->CloseClient();
        });
        // The start-up check runs from the timer, inside the loop the test spins.
        ASSERT_TRUE(WaitFor([&] { return !app->CheckVer(); }));
        EXPECT_LT(sinceClose.elapsed(), 2000);
        EXPECT_TRUE(sinceClose.isValid()) << "the check ended before the close";
        EXPECT_GT(painting.ticks, 10) << "the loop went on while the launcher waited";
        if (!hangs) {
            ASSERT_EQ(clock.sleeps.size(), 1);
            EXPECT_GT(clock.sleeps[0], catalogue::kIndexRetrySpacingMs - 1000);
        }
        // Nothing after the check was started: no backup asked, no game directory, no run.
        EXPECT_FALSE(view_.statusLines.contains(
            QStringLiteral("获取主服务器列表信息失败,正在尝试获取1号备用列表")));
        EXPECT_FALSE(QFileInfo::exists(tmp_.file("registry.ini")));
        EXPECT_FALSE(QFileInfo::exists(tmp_.file("launcher/GameClient0")));
        app.reset();
        // Settings saved as at any end.
        state::TLauncherState saved;
        launch::ReadSettingsFile(launch::SettingsFilePath(record_.sTitle), saved);
        EXPECT_EQ(saved.login.g_sLoginAccount, "closing-player");
    }
}

TEST_F(ClientAppTest, LocalTestModeAddsThreeServersAndTheCache) {
    state::TSettingsState cache;
    cache.g_sServerListCache = QStringLiteral(
        R"({"serverGroup":[{"tag":1,"name":"缓存"}],"serverData":[{"tag":1,"srvid":1,"port":7000,"srvname":"Q"}]})");
    launch::SaveServerListCache(launch::ServerListCachePath(record_.sTitle), cache);
    for (const QString& address : {QString(), QStringLiteral("local")}) {
        record_.ServerListURL = address;
        view_ = test::RecordingView();
        auto app = Make();
        EXPECT_TRUE(app->CheckServerInfo());
        EXPECT_EQ(Captions(), QStringList({"本地测试", "  本地测试(127.0.0.1:7000)",
                                           "  本地测试(192.168.0.1:7000)",
                                           "  本地测试(192.168.1.1:7000)", "缓存", "  Q"}));
        EXPECT_EQ(app->ServerInfo().FResFolder, "OstraResource\\");
        EXPECT_EQ(app->ServerInfo().FServerList.GetItem(0)->FPort, 7000);
        EXPECT_TRUE(list_->service().Log().isEmpty());  // no request leaves the machine
    }
}

TEST_F(ClientAppTest, BrokenServerListsNeverReplaceTheCache) {
    const QString good = QStringLiteral(
        R"({"serverGroup":[{"tag":1,"name":"好"}],"serverData":[{"tag":1,"srvid":1,"port":7000,"srvname":"G"}]})");
    for (const char* name : {"notjson", "shape", "types", "empty", "huge", "cipher"}) {
        SCOPED_TRACE(name);
        state::TSettingsState cache;
        cache.g_sServerListCache = good;
        const QString cachePath = launch::ServerListCachePath(record_.sTitle);
        launch::SaveServerListCache(cachePath, cache);
        list_ = nullptr;
        QJsonObject data = QJsonDocument::fromJson(kData).object();
        data["index"] =
            QJsonArray{QStringLiteral("{base}/gsl/auth/mod_list_auth/%1.json").arg(name)};
        list_ = std::make_unique<ListHost>(data);
        ASSERT_GT(list_->port(), 0);
        record_.ServerListURL = Url("/gsl/main/index");

        view_ = test::RecordingView();
        auto app = Make();
        EXPECT_TRUE(app->CheckServerInfo());
        // A list that does not load, or a transfer that fails (the huge reply is cut at the
        // HTTP client's bound), shows the cached one and says so.
        ASSERT_TRUE(WaitForSavedListLine());
        EXPECT_EQ(Captions(), QStringList({"好", "  G"}));
        app.reset();
        state::TSettingsState after;
        launch::LoadServerListCache(cachePath, after);
        EXPECT_EQ(after.g_sServerListCache, good);
    }
}

TEST_F(ClientAppTest, ViewlessControllerRunsAndOpenFillsTheEdits) {
    state::TLauncherState saved;
    saved.login.g_sLoginAccount = QStringLiteral("player,one");
    launch::WriteSettingsFile(launch::SettingsFilePath(record_.sTitle), saved);
    auto app = Make();
    app->SetView(nullptr);  // no window at all
    app->StartupCheck();
    app->Print(state::mtError, "no labels to show this");
    app->SetView(&view_);
    app->Open();
    EXPECT_TRUE(view_.accountHelpCleared);
    EXPECT_EQ(view_.accountText, "player,one");
    app->ToggleResolutionList();
    EXPECT_EQ(view_.resolutionToggles, 1);
    app->ResolutionComboboxChange(0);
    EXPECT_EQ(app->State().settings.g_nResolutionWidth, 1920);
    EXPECT_EQ(app->State().settings.g_nResolutionHeight, 1080);
}

TEST_F(ClientAppTest, OutOfRangeResolutionSelectsTheDefault) {
    state::TLauncherState saved;
    saved.settings.g_nResolutionIndex = 10;
    launch::WriteSettingsFile(launch::SettingsFilePath(record_.sTitle), saved);
    record_.ServerListURL = "local";
    auto app = Make();
    app->StartupCheck();
    EXPECT_EQ(view_.resolutionSelected, 8);
    EXPECT_EQ(app->State().settings.g_sResolution, "1024x768");
    EXPECT_EQ(app->State().settings.g_nResolutionWidth, 1024);
}

TEST_F(ClientAppTest, WithoutAResolutionListTheDefaultResolutionIsSent) {
    // An index remembered from a skin that had a list.
    state::TLauncherState saved;
    saved.settings.g_nResolutionIndex = 0;  // "1920x1080"
    launch::WriteSettingsFile(launch::SettingsFilePath(record_.sTitle), saved);
    record_.ServerListURL = "local";
    for (const bool list : {true, false}) {
        view_.resolutionList = list;
        auto app = Make();
        app->StartupCheck();
        const auto& s = app->State().settings;
        EXPECT_EQ(launch::EnvironmentResolution(s.g_sResolution),
                  list ? "1920x1080" : "1024x768");
        EXPECT_EQ(s.g_nResolutionWidth, list ? 1920 : 1024);
        EXPECT_EQ(s.g_nResolutionHeight, list ? 1080 : 768);
        // The player's choice of another skin is kept for when a list shows again.
        EXPECT_EQ(s.g_nResolutionIndex, 0);
    }
}

TEST_F(ClientAppTest, SettingsAreWrittenAtTheEnd) {
    {
        auto app = Make();
        app->State().login.g_sLoginAccount = QStringLiteral("最后一位");
    }
    state::TLauncherState read;
    launch::ReadSettingsFile(launch::SettingsFilePath(record_.sTitle), read);
    EXPECT_EQ(read.login.g_sLoginAccount, QStringLiteral("最后一位"));
}

TEST_F(ClientAppTest, SettingsOntoAFullDiskKeepTheOldFile) {
    state::TLauncherState saved;
    saved.login.g_sLoginAccount = QStringLiteral("上一位");
    const QString path = launch::SettingsFilePath(record_.sTitle);
    ASSERT_TRUE(launch::WriteSettingsFile(path, saved));
    const QByteArray before = test::ReadFile(path);
    {
        auto app = Make();
        app->State().login.g_sLoginAccount = QString(4000, u'长');
        test::DiskFull full(1024);
        app.reset();  // the settings are written as the controller goes
    }
    EXPECT_EQ(test::ReadFile(path), before);
    EXPECT_EQ(
        QDir(QFileInfo(path).absolutePath()).entryList({"*.ini*"}, QDir::Files | QDir::Hidden),
        QStringList{QFileInfo(path).fileName()});
}

// The settings dialog's choices hold for the session when their file cannot be written (a
// folder stands where it goes); the status line says so.
TEST_F(ClientAppTest, SettingsTheDiskRefusesAreReportedAndStillHold) {
    auto app = Make();
    ASSERT_TRUE(QDir().mkpath(launch::SettingsFilePath(record_.sTitle)));
    app->State().settings.g_boFullScreen = true;
    view_.onShowSetting = [&] {
        app->GameSettings().chkWindowChecked = true;
        return true;
    };
    app->ShowGameSetting();
    ASSERT_FALSE(view_.statusLines.isEmpty());
    EXPECT_TRUE(view_.statusLines.last().startsWith("游戏设置保存失败："))
        << view_.statusLines.last().toStdString();
    EXPECT_GT(view_.statusLines.last().size(), QString("游戏设置保存失败：").size());
    EXPECT_FALSE(app->State().settings.g_boFullScreen);
}

// The list service behind a relay that misbehaves: silence and resets make the index attempts
// fail quickly (short time-outs) and the check falls back to the backup address, while the
// main thread's event loop goes on; an answer that comes byte by byte is still taken.
TEST_F(ClientAppTest, ListServiceStallingOrResettingFallsBackToTheBackup) {
    using Mode = devserver::ProxyFault::Mode;
    for (const Mode mode : {Mode::Stall, Mode::Reset}) {
        SCOPED_TRACE(int(mode));
        devserver::FaultProxy proxy(list_->port());
        ASSERT_GT(proxy.Start(), 0);
        proxy.SetFault({mode, 40});
        http_.idleMs = 300;
        record_.ServerListURL = proxy.base() + "/gsl/main/index";
        record_.ServerListURL2 = Url("/backup/m.json");
        view_ = test::RecordingView();
        auto app = Make();
        test::TickCounter ticks;
        QElapsedTimer took;
        took.start();
        EXPECT_TRUE(app->CheckServerInfo());
        EXPECT_LT(took.elapsed(), 4 * 300 + 3000);
        EXPECT_GT(ticks.ticks, 0);
        EXPECT_GE(proxy.Connections(), 4);  // every attempt met the fault
        ASSERT_TRUE(WaitForStatus("服务器列表信息获取完毕"));
        EXPECT_EQ(view_.statusLines,
                  QStringList({kAsking, "获取主服务器列表信息失败,正在尝试获取1号备用列表",
                               "更新登陆器列表完成...", "开始请求服务器列表信息",
                               "服务器列表信息获取完毕"}));
        EXPECT_EQ(Captions().first(), "一区");
    }
}

TEST_F(ClientAppTest, ListAnswersComingByteByByteAreTaken) {
    devserver::FaultProxy proxy(list_->port());
    ASSERT_GT(proxy.Start(), 0);
    proxy.SetFault({devserver::ProxyFault::Mode::Slow, 0, 1});
    http_.idleMs = 1500;  // each byte comes well within it, even on a busy machine
    list_->service().SetBase(proxy.base());  // the mod list and the server list come slowly too
    record_.ServerListURL = proxy.base() + "/gsl/main/index";
    auto app = Make();
    test::TickCounter ticks;
    EXPECT_TRUE(app->CheckServerInfo());
    EXPECT_GT(ticks.ticks, 0);
    ASSERT_TRUE(WaitForStatus("服务器列表信息获取完毕"));
    EXPECT_EQ(view_.statusLines, QStringList({kAsking, "更新登陆器列表完成...",
                                              "开始请求服务器列表信息", "服务器列表信息获取完毕"}));
    EXPECT_EQ(Captions(), QStringList({"一区", "  C", "  B-维护", "  A-畅通", "二区", "  X-新服"}));
    EXPECT_EQ(proxy.Connections(), 3);
}

TEST_F(ClientAppTest, AServerListThatStallsOrBreaksEndsItsWorkerAndKeepsTheCache) {
    state::TSettingsState cache;
    cache.g_sServerListCache = QStringLiteral(
        R"({"serverGroup":[{"tag":1,"name":"缓存"}],"serverData":[{"tag":1,"srvid":1,"port":7000,"srvname":"Q"}]})");
    const QString cachePath = launch::ServerListCachePath(record_.sTitle);
    launch::SaveServerListCache(cachePath, cache);
    devserver::FaultProxy proxy(list_->port());
    ASSERT_GT(proxy.Start(), 0);
    // The backup's mod list comes directly; the server list it names goes through the relay.
    list_->service().SetBase(proxy.base());
    record_.ServerListURL = "http://127.0.0.1:1/gsl/main/index";
    record_.ServerListURL2 = Url("/backup/m.json");
    using Mode = devserver::ProxyFault::Mode;
    for (const Mode mode : {Mode::Stall, Mode::Reset}) {
        SCOPED_TRACE(int(mode));
        proxy.SetFault({mode, 40});
        QPointer<QThread> worker;
        core::ClientAppServices services{
            &clock_, &http_, &prompt_, [this] { return record_; },
            [&](const QUrl& url, QObject* receiver, catalogue::ServerListCallbacks callbacks) {
                platform::HttpOptions options;
                options.idleTimeoutMs = 300;
                return worker = catalogue::StartServerListDownloadWithOptions(
                           url, receiver, std::move(callbacks), options);
            }};
        services.executablePath = tmp_.write("launcher/ostra", "launcher");
        services.registryFile = tmp_.file("registry.ini");
        services.desktopFolder = tmp_.file("Desktop");
        services.clientRunAtStartup = false;
        view_ = test::RecordingView();
        core::TuClientApp app(services);
        app.SetView(&view_);
        EXPECT_TRUE(app.CheckServerInfo());
        ASSERT_TRUE(WaitFor([&] { return worker.isNull(); }));
        // The failed transfer shows the cached list and says so; the cache stays as it was.
        ASSERT_EQ(view_.statusLines.size(), 5);
        EXPECT_EQ(view_.statusLines.mid(0, 4),
                  QStringList({kAsking, "获取主服务器列表信息失败,正在尝试获取1号备用列表",
                               "更新登陆器列表完成...", "开始请求服务器列表信息"}));
        EXPECT_TRUE(IsSavedListLine(view_.statusLines.last()))
            << view_.statusLines.last().toStdString();
        EXPECT_EQ(Captions(), QStringList({"缓存", "  Q"}));
        state::TSettingsState after;
        launch::LoadServerListCache(cachePath, after);
        EXPECT_EQ(after.g_sServerListCache, cache.g_sServerListCache);
    }
}
