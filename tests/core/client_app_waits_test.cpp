// Waits and failures as the player meets them: the saved list in the tree before the list
// service is asked, a service that never answers, the retry in the background that brings the
// fresh list and keeps the player's choice, the status line that keeps a failure readable, and
// the remembered server selected once the tree is free again. The clock is the test's.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "core/client_app.h"
#include "devserver/list_service_server.h"
#include "devserver/served_on_loopback.h"
#include "launch/settings_file.h"
#include "platform/termination.h"
#include "support/fake_clock.h"
#include "support/recording_prompt.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"

using namespace ostra;

namespace {

const char* kData = R"({
  "index": ["{base}/gsl/auth/mod_list_auth/m.json"],
  "modLists": {"m.json": {"modData": [{"srvlist": "{base}/gsl/auth/server_list_auth/s.json"}]}},
  "serverLists": {
    "s.json": {"serverGroup": [{"tag": 1, "name": "一区"}, {"tag": 2, "name": "二区"}],
               "serverData": [
                 {"tag": 2, "srvid": 21, "port": 1, "state": 1, "srvname": "X", "srvip": "127.0.0.1"},
                 {"tag": 1, "srvid": 11, "port": 1, "state": 2, "srvname": "A", "srvip": "127.0.0.1"},
                 {"tag": 1, "srvid": 12, "port": 1, "state": 2, "srvname": "B", "srvip": "127.0.0.1"},
                 {"tag": 1, "srvid": 13, "port": 1, "state": 2, "srvname": "C", "srvip": "127.0.0.1"}]}
  }
})";

// The list of an earlier day: one group, the same servers under older names.
const char* kSavedList = R"({"serverGroup": [{"tag": 1, "name": "旧区"}],
  "serverData": [
    {"tag": 1, "srvid": 11, "port": 1, "state": 2, "srvname": "旧A", "srvip": "127.0.0.1"},
    {"tag": 1, "srvid": 12, "port": 1, "state": 2, "srvname": "旧B", "srvip": "127.0.0.1"},
    {"tag": 1, "srvid": 13, "port": 1, "state": 2, "srvname": "旧C", "srvip": "127.0.0.1"}]})";

// The real client, or a service that accepts and never answers: every request ends in the
// request's time-out at once (the test does not wait through it).
class SilentOrRealHttp : public platform::IHttpClient {
  public:
    platform::HttpResult Get(const QUrl& url, const platform::HttpOptions& options) override {
        if (onGet)
            onGet(url, options);
        if (!silent)
            return real_.Get(url, options);
        platform::HttpResult result;
        result.error = QStringLiteral("Operation canceled");
        result.failure = platform::NetworkFailure::TimedOut;
        return result;
    }
    platform::HttpResult PostForm(const QUrl& url, const QByteArray& body,
                                  const platform::HttpOptions& options) override {
        return real_.PostForm(url, body, options);
    }
    bool silent = true;
    std::function<void(const QUrl&, const platform::HttpOptions&)> onGet;

  private:
    platform::QtHttpClient real_;
};

class WaitsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folders_.emplace(tmp_.path());
        list_ = std::make_unique<ListHost>(QJsonDocument::fromJson(kData).object());
        ASSERT_GT(list_->port(), 0);
        record_.sTitle = QStringLiteral("等待测试");
        record_.ServerListURL = list_->base() + "/gsl/main/index";
    }
    void TearDown() override {
        folders_.reset();
        platform::WithdrawTerminationRequest();
    }

    // The earlier day's saved list and remembered server.
    void SaveEarlierDay(qint32 serverId) {
        state::TLauncherState saved;
        saved.selection.g_nServerId = serverId;
        launch::WriteSettingsFile(launch::SettingsFilePath(record_.sTitle), saved);
        saved.settings.g_sServerListCache = QString::fromUtf8(kSavedList);
        ASSERT_TRUE(launch::SaveServerListCache(launch::ServerListCachePath(record_.sTitle),
                                                saved.settings));
    }

    std::unique_ptr<core::TuClientApp> Make() {
        core::ClientAppServices services{&clock_, &http_, &prompt_, [this] { return record_; },
                                         &catalogue::StartServerListDownload};
        services.executablePath = tmp_.write("launcher/ostra", "launcher");
        services.registryFile = tmp_.file("registry.ini");
        services.desktopFolder = tmp_.file("Desktop");
        services.clientRunAtStartup = false;
        auto app = std::make_unique<core::TuClientApp>(services);
        app->SetView(&view_);
        return app;
    }

    bool WaitFor(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 15000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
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
    SilentOrRealHttp http_;
    test::RecordingPrompt prompt_;
    test::RecordingView view_;
    appendix::TLauncherConfig record_;
};

const QColor kYellow(255, 255, 0), kRed(255, 0, 0), kGreen(0, 255, 0);

}  // namespace

TEST_F(WaitsTest, ASilentListServiceFindsTheSavedListInTheTreeAndItsServerChosen) {
    SaveEarlierDay(12);
    auto app = Make();
    // What the player sees when the first request goes out.
    QStringList captionsAtRequest;
    std::pair<int, int> selectedAtRequest{-1, -1};
    QString lineAtRequest, noteAtRequest;
    bool connectDueAtRequest = false;
    int requestTimeout = 0;
    http_.onGet = [&](const QUrl&, const platform::HttpOptions& options) {
        if (!lineAtRequest.isEmpty())
            return;
        captionsAtRequest = Captions();
        selectedAtRequest = view_.selected;
        lineAtRequest = view_.statusLines.value(view_.statusLines.size() - 1);
        noteAtRequest = view_.treeNote;
        connectDueAtRequest = app->State().g_boTreeFilled;
        requestTimeout = options.idleTimeoutMs;
    };
    app->Open();
    app->StartupCheck();

    ASSERT_EQ(captionsAtRequest.size(), 4);
    EXPECT_EQ(captionsAtRequest[0], "旧区");
    EXPECT_TRUE(captionsAtRequest[2].startsWith("  旧B"));
    EXPECT_EQ(selectedAtRequest, std::make_pair(0, 1));  // server 12, remembered
    EXPECT_TRUE(connectDueAtRequest);                    // connects as after any fill
    EXPECT_EQ(lineAtRequest, "正在获取服务器列表…,显示的是上次保存的服务器列表");
    EXPECT_EQ(noteAtRequest, "显示的是上次保存的服务器列表");
    EXPECT_EQ(requestTimeout, catalogue::kListRequestIdleMs);

    // Every address failed: the saved list stays, and the line says why and when it is tried
    // again.
    EXPECT_FALSE(app->CheckVer());
    EXPECT_TRUE(app->ListRetryTimer().isActive());
    EXPECT_EQ(view_.statusLines.last(),
              "服务器列表获取失败(连接超时),显示的是上次保存的服务器列表,30秒后重试");
    EXPECT_EQ(view_.statusColours.last(), kYellow);
    EXPECT_EQ(view_.treeNote, "显示的是上次保存的服务器列表");
    EXPECT_EQ(view_.selected, std::make_pair(0, 1));
    EXPECT_FALSE(view_.statusLines.contains("更新登陆器列表完成..."));
}

TEST_F(WaitsTest, TheRetryBringsTheFreshListAndKeepsThePlayersChoice) {
    SaveEarlierDay(12);
    auto app = Make();
    app->Open();
    app->StartupCheck();
    ASSERT_TRUE(app->ListRetryTimer().isActive());
    // The player chooses server 13 of the saved list meanwhile.
    int chosen = -1;
    for (int i = 0; i < app->ServerInfo().FServerList.Count(); ++i)
        if (app->ServerInfo().FServerList.GetItem(i)->Fsrvid == "13")
            chosen = i;
    app->ConnectServer(chosen);
    EXPECT_EQ(app->State().selection.g_nServerId, 13);

    // The service answers now; the retry needs no restart.
    http_.silent = false;
    const int fills = view_.treeFills;
    app->RetryServerList();
    ASSERT_TRUE(WaitFor([&] { return view_.treeNote.isEmpty() && view_.treeFills > fills; }));
    ASSERT_EQ(view_.treeGroups.size(), 2);
    EXPECT_EQ(view_.treeGroups[0].caption, "一区");
    // Still server 13, now under its fresh name.
    ASSERT_GE(view_.selected.first, 0);
    const view::ServerTreeNode& node =
        view_.treeGroups[view_.selected.first].servers[view_.selected.second];
    EXPECT_TRUE(node.caption.startsWith("C")) << node.caption.toStdString();
    EXPECT_FALSE(app->ListRetryTimer().isActive());
}

TEST_F(WaitsTest, AFailedServerListIsAskedAgainAndNoSavedListSaysSo) {
    // No earlier day; the mod list comes, the server list transfer fails.
    http_.silent = false;
    record_.ServerListURL = list_->base() + "/gsl/main/index";
    auto app = Make();
    app->Open();
    list_->service().SetFault("/gsl/auth/server_list_auth/s.json", devserver::Fault{"500", 1});
    app->StartupCheck();
    ASSERT_TRUE(WaitFor([&] { return app->ListRetryTimer().isActive(); }));
    EXPECT_EQ(view_.statusLines.last(),
              "服务器列表获取失败(服务器返回错误 500),也没有保存的服务器列表,30秒后重试");
    EXPECT_EQ(view_.statusColours.last(), kRed);
    app->RetryServerList();
    ASSERT_TRUE(WaitFor([&] { return view_.treeGroups.size() == 2; }));
    EXPECT_FALSE(app->ListRetryTimer().isActive());
}

TEST_F(WaitsTest, AFailureLineStaysReadableBeforeARoutineLine) {
    auto app = Make();
    struct Step {
        const char* what;
        state::TMessageType type;  // mtNormal with routine: PrintRoutine
        bool routine;
        qint64 after;       // ms after the step before
        const char* shown;  // the line the player reads after the step
    };
    const Step steps[] = {
        {"服务器状态良好", state::mtNormal, false, 0, "服务器状态良好"},
        {"无法连接服务器(拒绝连接)", state::mtError, false, 100, "无法连接服务器(拒绝连接)"},
        // Within the hold: the routine lines wait, the last one is kept.
        {"开始请求服务器列表信息", state::mtNormal, true, 100, "无法连接服务器(拒绝连接)"},
        {"服务器状态良好", state::mtNormal, false, 100, "无法连接服务器(拒绝连接)"},
        // A new failure is shown at once and starts its own hold.
        {"服务器列表获取失败", state::mtWaringin, false, 1000, "服务器列表获取失败"},
        {"服务器状态良好", state::mtNormal, false, core::kStatusHoldMs - 1, "服务器列表获取失败"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        clock_.Advance(step.after);
        if (step.routine)
            app->PrintRoutine(step.type, step.what);
        else
            app->Print(step.type, step.what);
        app->FlushHeldStatus();
        EXPECT_EQ(view_.statusLines.last(), step.shown);
    }
    // Once the failure has been up long enough, the held line shows in its own colour.
    EXPECT_TRUE(app->StatusHoldTimer().isActive());
    clock_.Advance(1);
    app->FlushHeldStatus();
    EXPECT_EQ(view_.statusLines.last(), "服务器状态良好");
    EXPECT_EQ(view_.statusColours.last(), kGreen);
    EXPECT_FALSE(app->StatusHoldTimer().isActive());
    // Routine after routine: at once.
    app->Print(state::mtNormal, "开始请求服务器列表信息");
    EXPECT_EQ(view_.statusLines.last(), "开始请求服务器列表信息");
    // A wait just begun answers what was done, even right after a failure.
    app->Print(state::mtError, "服务器连接断开");
    app->PrintWait(state::mtWaringin, "正在连接服务器");
    EXPECT_EQ(view_.statusLines.last(), "正在连接服务器");
    app->Print(state::mtNormal, "服务器状态良好");
    EXPECT_EQ(view_.statusLines.last(), "服务器状态良好");
}

TEST_F(WaitsTest, TheRememberedServerIsSelectedWhenTheTreeIsFreeAgain) {
    SaveEarlierDay(13);
    http_.silent = false;
    auto app = Make();
    app->Open();
    app->FAtCheckVer = false;
    // A client run holds the tree while the list comes in.
    view_.treeEnabled = false;
    ASSERT_TRUE(app->CheckServerInfo());
    ASSERT_TRUE(WaitFor([&] { return view_.treeGroups.size() == 2; }));
    EXPECT_EQ(view_.selected, std::make_pair(-1, -1));  // deferred, not made
    EXPECT_FALSE(app->State().g_boTreeFilled);
    view_.treeEnabled = true;
    app->TreeEnabledAgain();
    ASSERT_GE(view_.selected.first, 0);
    EXPECT_TRUE(
        view_.treeGroups[view_.selected.first].servers[view_.selected.second].caption.startsWith(
            "C"));  // server 13
    EXPECT_TRUE(app->State().g_boTreeFilled);
}
