// The game link over real loopback connections to the reference game server, which checks the
// handshake answer; names resolve through a table of the test's own.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/client_app.h"
#include "devserver/fault_proxy.h"
#include "devserver/game_server.h"
#include "link/frame_buffer.h"
#include "link/handshake.h"
#include "platform/termination.h"
#include "support/fake_clock.h"
#include "support/recording_prompt.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"

using namespace ostra;

namespace {

// Each test gets a fresh temporary folder with the user folders pointed at it, and a started
// reference game server. It also gets a TuClientApp wired to a fake clock, a recording prompt and
// view, and a name resolver that reads hosts_. Servers are added straight to the app's list, and
// the tests then drive its connect entry points.
class LinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folders_.emplace(tmp_.path());
        // Start returns the listening port, so zero or less means the server could not listen; the
        // failed ASSERT ends SetUp and the test is not run.
        ASSERT_GT(game_.Start(), 0);
        record_.ServerListURL = "local";
        // The record lambda returns a copy of record_ each time it is asked. Later changes to
        // record_ are therefore seen by the app.
        core::ClientAppServices services{&clock_,
                                         &http_,
                                         &prompt_,
                                         [this] { return record_; },
                                         &catalogue::StartServerListDownload,
                                         [this](const QString& host) {
                                             // Dotted addresses resolve to themselves.
                                             return QHostAddress(host).isNull() ? hosts_.value(host)
                                                                                : QStringList{host};
                                         }};
        app_ = std::make_unique<core::TuClientApp>(services);
        app_->SetView(&view_);
        app_->FAtCheckVer = false;
        hosts_["game.test"] = QStringList{"127.0.0.9", "127.0.0.1"};
    }
    // The app is destroyed while its user folders still exist. Withdrawing the termination request
    // keeps a request left behind, such as the one CloseClient makes, out of the next test.
    void TearDown() override {
        app_.reset();
        folders_.reset();
        platform::WithdrawTerminationRequest();
    }

    // The item goes straight into the app's server list, with no JSON involved. The returned index
    // is what ConnectServer, TreeMouseDown and TreeChangeNode take. With the default id "7" the
    // display name becomes "S7" and the selected server id becomes 7.
    int AddServer(const QString& host, int port, const QString& id = "7") {
        catalogue::TServerItem& item = app_->ServerInfo().FServerList.Add();
        item.FHost = host;
        item.FPort = port;
        item.FDisplayName = "S" + id;
        item.Fsrvid = id;
        return app_->ServerInfo().FServerList.Count() - 1;
    }
    // Pumps the Qt event loop in 20 ms slices, so that the app's sockets and timers and the
    // in-process servers all make progress. It returns one last check, so a success that arrives
    // right at the deadline still counts. Called with a lambda that always returns false, it
    // serves as a plain pause.
    bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    bool WaitForStatus(const QString& line) {
        return WaitFor([&] { return view_.statusLines.contains(line); });
    }
    bool WaitForLog(const QString& line) {
        return WaitFor([&] { return game_.Log().contains(line); });
    }
    // A port on which nothing listens.
    static int FreePort() {
        // Port 0 lets the system pick a free port. The probe stops listening when it goes out of
        // scope, so a later connect to that port is refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    // Members are destroyed in reverse order, so tmp_ outlives the game server and the app that
    // use files inside it.
    test::TempDir tmp_;
    std::optional<test::UserFolders> folders_;
    devserver::GameServer game_;
    test::FakeClock clock_;
    platform::QtHttpClient http_;
    test::RecordingPrompt prompt_;
    test::RecordingView view_;
    appendix::TLauncherConfig record_;
    QMap<QString, QStringList> hosts_;
    std::unique_ptr<core::TuClientApp> app_;
};

}  // namespace

TEST_F(LinkTest, HandshakeIsAnsweredAndCheckedByTheServer) {
    const int server = AddServer("game.test", game_.port());
    app_->TreeMouseDown(server);
    // The first status line is set synchronously by the click, before any event is processed.
    EXPECT_EQ(view_.statusLines.first(), "正在连接服务器");
    ASSERT_TRUE(WaitForStatus("服务器状态良好"));
    ASSERT_TRUE(WaitForLog("handshake ok"));
    // The first frame after start carries the counter 0; the last address of the host won.
    EXPECT_TRUE(game_.Log().filter(QRegularExpression("^frame 0 ")).size() == 1);
    EXPECT_EQ(app_->ClientSocket().Address(), "127.0.0.1");
    const auto& sel = app_->State().selection;
    EXPECT_EQ(sel.g_sServerName, "S7");
    EXPECT_EQ(sel.g_sServerIP, "127.0.0.1");
    EXPECT_EQ(sel.g_nServerPort, game_.port());
    EXPECT_EQ(sel.g_nServerId, 7);
    EXPECT_TRUE(view_.buttonEnabled.value(view::ViewButton::Start));
    EXPECT_FALSE(app_->FNeedTokenID);
    // Green marks a healthy link; the failure tests expect red (255, 0, 0) instead.
    EXPECT_EQ(view_.statusColours.last(), QColor(0, 255, 0));
}

TEST_F(LinkTest, TheCloseButtonSaysGoodbyeToTheGameServer) {
    app_->ConnectServer(AddServer("127.0.0.1", game_.port()));
    ASSERT_TRUE(WaitForLog("handshake ok"));
    ASSERT_TRUE(app_->FConnected);
    // CloseClient both requests termination of the launcher and ends the link. The server then
    // logs "disconnect".
    app_->CloseClient();
    EXPECT_TRUE(platform::TerminationRequested());
    // The server sees the connection end while the launcher is still there.
    ASSERT_TRUE(WaitForLog("disconnect"));
}

TEST_F(LinkTest, SwitchingServersAndTheAlreadyConnectedShortcut) {
    devserver::GameServer second;
    ASSERT_GT(second.Start(), 0);
    const int a = AddServer("127.0.0.1", game_.port(), "1");
    // Both entries share a host and differ only in port, so the already-connected shortcut has to
    // compare more than the host.
    const int b = AddServer("127.0.0.1", second.port(), "2");  // same host, another port
    app_->ConnectServer(a);
    ASSERT_TRUE(WaitForLog("handshake ok"));
    ASSERT_TRUE(WaitForStatus("服务器状态良好"));

    view_.statusLines.clear();
    // Choosing the connected server again only refreshes the buttons. No status line is written
    // and no second connection is made: the server's connection count stays at 1.
    app_->ConnectServer(a);  // already connected: nothing but the buttons
    EXPECT_TRUE(view_.statusLines.isEmpty());
    EXPECT_TRUE(view_.buttonEnabled.value(view::ViewButton::Start));
    EXPECT_EQ(game_.Connections(), 1);

    app_->ConnectServer(b);
    // The old link is reported closed before the new connect starts, so the first two lines come
    // in exactly this order.
    EXPECT_EQ(view_.statusLines.mid(0, 2), QStringList({"服务器连接断开", "正在连接服务器"}));
    ASSERT_TRUE(WaitFor([&] { return second.Log().contains("handshake ok"); }));
    EXPECT_EQ(app_->State().selection.g_nServerId, 2);
    // The counter runs on across connections: the second server sees "1".
    EXPECT_EQ(second.Log().filter(QRegularExpression("^frame 1 ")).size(), 1);
}

TEST_F(LinkTest, ConnectFailuresAndTheirStatusTexts) {
    // Refused.
    app_->ConnectServer(AddServer("127.0.0.1", FreePort()));
    ASSERT_TRUE(WaitForStatus("无法连接服务器(拒绝连接)"));
    // The default of true makes a missing entry fail the check, so the view must have been told
    // explicitly to disable Start.
    EXPECT_FALSE(view_.buttonEnabled.value(view::ViewButton::Start, true));
    // A name that does not resolve: the lookup error, then the socket closes.
    view_.statusLines.clear();
    app_->ConnectServer(AddServer("nowhere.test", 7000));
    ASSERT_TRUE(WaitForStatus("服务器已关闭"));
    // The whole sequence is compared, which checks that nothing else was reported between the
    // lookup error and the close.
    EXPECT_EQ(view_.statusLines, QStringList({"正在连接服务器", "服务器连接异常", "服务器已关闭"}));
    // Nodes without a usable server.
    view_.statusLines.clear();
    // nullopt is ignored silently, while -1 and an entry with port 0 each ask the user to choose a
    // server. That gives two identical lines.
    app_->ConnectServer(std::nullopt);
    EXPECT_TRUE(view_.statusLines.isEmpty());
    app_->ConnectServer(-1);
    app_->ConnectServer(AddServer("127.0.0.1", 0));
    EXPECT_EQ(view_.statusLines, QStringList({"请选择服务器...", "请选择服务器..."}));
}

// The kernel cannot complete a new connect while the accept queue of this listener is full, so the
// app's attempt stays unanswered. The 300 ms connect timeout makes it give up well inside the
// wait.
TEST_F(LinkTest, ConnectTimesOut) {
    // A listener whose queue is full lets a new connect hang without an answer.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding to port 0 picks a free port; getsockname then reads it back into address. The
    // fillers and the app both target that address.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::listen(fd, 0);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);
    QList<int> fillers;
    // Four non-blocking connects that are never accepted fill the queue that listen was given.
    for (int i = 0; i < 4; ++i) {
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers << c;
    }
    app_->ClientSocket().SetConnectTimeout(300);
    app_->ConnectServer(AddServer("127.0.0.1", port));
    const bool reported = WaitForStatus("无法连接服务器(连接超时)");
    // The result is stored before the cleanup, so the sockets are closed even when the status
    // never appears.
    for (int c : fillers) ::close(c);
    ::close(fd);
    EXPECT_TRUE(reported);
}

// The rows cover each reply the launcher shows, as ident, recog, expected box text, expected icon,
// and the form action the view records. Idents 509 use the error icon and the others none. The
// number after "close" or "enable" differs by ident (504 and 505 give 0, 506 and 507 give 1, 508
// and 509 give 2).
TEST_F(LinkTest, EveryReplyOfTheTable) {
    using devserver::GameServer;
    struct Case {
        int ident, recog;
        const char* text;
        view::PromptIcon icon;
        const char* formAction;
    };
    const view::PromptIcon none = view::PromptIcon::None, error = view::PromptIcon::Error;
    const Case cases[] = {
        {504, 3,
         "您的帐号创建成功。\r请妥善保管您的帐号和密码，\r并且不要因任何原因把帐号和密码告诉任何其"
         "他人。",
         none, "close 0"},
        {505, -2, "此帐号名被禁止使用！", none, "enable 0"},
        {505, 0, "帐号 \"\" 已被其他的玩家使用了。\r请选择其它帐号名注册。", none, "enable 0"},
        {505, 1, "验证码输入错误，请重新输入！！！", none, "enable 0"},
        {505, 7, "帐号创建失败，请确认帐号是否包括空格、及非法字符！Code: 7", none, "enable 0"},
        {506, 0, "密码修改成功。", none, "close 1"},
        {507, -2, "此帐号被锁定！", none, "enable 1"},
        {507, -1, "输入的原始密码不正确！", none, "enable 1"},
        {507, 0, "输入的帐号不存在！！！", none, "enable 1"},
        {507, 5, "输入的新密码长度小于四位！", none, "enable 1"},
        {508, 0, "密码找回成功。", none, "close 2"},
        {509, -3, "答案输入不正确！！！", error, "enable 2"},
        {509, -2, "此帐号被锁定！！！\r请稍候三分钟再重新执行此操作。", error, "enable 2"},
        {509, -1, "问题答案不正确！！！", error, "enable 2"},
        {509, 0, "输入的帐号不存在！！！", error, "enable 2"},
        {509, 4, "未知错误！", error, "enable 2"},
    };
    devserver::GameServerScript script;
    // The script queues one reply frame per row after the handshake, in table order. It then adds
    // three frames that must not produce a box.
    for (const Case& c : cases)
        script.afterHandshake << GameServer::ReplyFrame(c.ident, c.recog, "body");
    // Frames that carry nothing for the launcher: a "+" frame, a short one, another ident.
    script.afterHandshake << link::ServerFrame("+GOOD") << link::ServerFrame("short")
                          << GameServer::ReplyFrame(600, 0);
    game_.SetScript(script);
    app_->ConnectServer(AddServer("127.0.0.1", game_.port()));
    ASSERT_TRUE(WaitFor([&] { return prompt_.boxes.size() >= int(std::size(cases)); }));
    // After the expected boxes arrive, a 200 ms pause gives any box from the three trailing frames
    // time to show. The exact count is checked only after that pause.
    WaitFor([] { return false; }, 200);  // anything more would show up now
    ASSERT_EQ(prompt_.boxes.size(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        EXPECT_EQ(prompt_.boxes[i].title, "提示信息");
        EXPECT_EQ(prompt_.boxes[i].text, QString::fromUtf8(cases[i].text)) << i;
        EXPECT_EQ(prompt_.boxes[i].icon, cases[i].icon) << i;
        // formActions is indexed like boxes, so each reply must produce exactly one form action,
        // in the same order as its box.
        EXPECT_EQ(view_.formActions[i], cases[i].formAction) << i;
    }
}

TEST_F(LinkTest, MisbehavingServers) {
    // A challenge read whole with junk in front cannot be opened: no answer, no harm.
    devserver::GameServerScript junk;
    junk.junkBeforeChallenge = true;
    game_.SetScript(junk);
    app_->ConnectServer(AddServer("127.0.0.1", game_.port()));
    // The link still reports itself healthy. FNeedTokenID staying true and the absence of
    // "handshake ok" show that the scrambled challenge went unanswered.
    ASSERT_TRUE(WaitForStatus("服务器状态良好"));
    WaitFor([] { return false; }, 300);
    EXPECT_TRUE(app_->FNeedTokenID);
    EXPECT_FALSE(game_.Log().contains("handshake ok"));

    // The server hangs up: the line says so.
    game_.CloseAll();
    // CloseAll ends the connection from the server side, and the app must notice this by itself.
    ASSERT_TRUE(WaitForStatus("服务器连接断开"));
    EXPECT_FALSE(app_->FConnected);

    // A frame that never ends does not grow the buffer without bound.
    game_.SetScript({});
    view_.statusLines.clear();
    // SetScript({}) restores the default script. Index 0 is the entry added at the start of this
    // test, so this reconnects to the same server.
    app_->ConnectServer(0);
    ASSERT_TRUE(WaitForLog("handshake ok"));
    // The 200 KiB frame is begun but never ended. The reply that follows must still produce its
    // box, so the launcher has to drop the unfinished data rather than let it swallow later
    // frames.
    game_.SendToAll("#" + QByteArray(200 * 1024, 'A'));
    game_.SendToAll(devserver::GameServer::ReplyFrame(506, 0));
    ASSERT_TRUE(WaitFor([&] { return !prompt_.boxes.isEmpty(); }));
    EXPECT_EQ(prompt_.boxes.last().text, "密码修改成功。");
}

TEST(LinkNames, IsIPAddressIsUnanchored) {
    struct Case {
        const char* text;
        bool ip;
    };
    const Case cases[] = {{"127.0.0.1", true}, {"10.0.0.255", true}, {"256.1.1.1", true},
                          {"a1.2.3.4b", true}, {"1.2.3", false},     {"game.example", false},
                          {"", false},         {"1.2.3.x", false}};
    for (const Case& c : cases) EXPECT_EQ(core::TuClientApp::IsIPAddress(c.text), c.ip) << c.text;
}

// The game server behind a relay that misbehaves once the launcher is connected.
TEST_F(LinkTest, AServerThatStaysSilentLeavesTheLinkWaitingAndUsable) {
    // The proxy relays between the app and the game server. The app connects to the proxy's port,
    // and the fault set below decides what the proxy does to the traffic.
    devserver::FaultProxy proxy(game_.port());
    ASSERT_GT(proxy.Start(), 0);
    proxy.SetFault({devserver::ProxyFault::Mode::Stall, 0});
    app_->ConnectServer(AddServer("127.0.0.1", proxy.port(), "1"));
    ASSERT_TRUE(WaitForStatus("服务器状态良好"));
    WaitFor([] { return false; }, 200);
    EXPECT_TRUE(app_->FNeedTokenID);  // no challenge came: nothing was answered
    EXPECT_FALSE(game_.Log().contains("handshake ok"));
    // Choosing the server again, past the relay, goes through at once.
    app_->ConnectServer(AddServer("127.0.0.1", game_.port(), "2"));
    ASSERT_TRUE(WaitForLog("handshake ok"));
    EXPECT_EQ(app_->State().selection.g_nServerId, 2);
}

TEST_F(LinkTest, AConnectionResetInTheMiddleOfAFrameIsReported) {
    // One challenge frame is built from a fresh token to learn its size. The reset is placed that
    // many bytes plus 10 into the stream, past the challenge and inside the reply sent later.
    const qsizetype challenge =
        link::ServerFrame(link::HandshakeChallenge(link::NewHandshakeToken())).size();
    devserver::FaultProxy proxy(game_.port());
    ASSERT_GT(proxy.Start(), 0);
    proxy.SetFault({devserver::ProxyFault::Mode::Reset, challenge + 10, 20});
    app_->ConnectServer(AddServer("127.0.0.1", proxy.port()));
    ASSERT_TRUE(WaitForLog("handshake ok"));
    game_.SendToAll(devserver::GameServer::ReplyFrame(506, 0));
    ASSERT_TRUE(WaitFor([&] { return !app_->FConnected; }));
    // Depending on when the reset is noticed, it can be reported either as a link error or as a
    // disconnect, so both texts are accepted.
    EXPECT_TRUE(view_.statusLines.last() == "服务器连接异常" ||
                view_.statusLines.last() == "服务器连接断开")
        << view_.statusLines.last().toStdString();
    EXPECT_EQ(view_.statusColours.last(), QColor(255, 0, 0));
    EXPECT_FALSE(view_.buttonEnabled.value(view::ViewButton::Start, true));
    EXPECT_TRUE(prompt_.boxes.isEmpty());  // half a frame shows nothing
    // The same server once the line is sound again.
    proxy.SetFault({});
    // With the fault cleared, index 0 goes through the proxy again. The second "handshake ok" in
    // the game server's log confirms the reconnect.
    app_->ConnectServer(0);
    ASSERT_TRUE(WaitForStatus("服务器状态良好"));
    EXPECT_TRUE(WaitFor([&] { return game_.Log().filter("handshake ok").size() == 2; }));
}

TEST_F(LinkTest, RepliesComingByteByByteAreAssembled) {
    const qsizetype challenge =
        link::ServerFrame(link::HandshakeChallenge(link::NewHandshakeToken())).size();
    devserver::FaultProxy proxy(game_.port());
    ASSERT_GT(proxy.Start(), 0);
    // The slow fault starts after the challenge, so the handshake passes normally and only the
    // replies that follow arrive slowly.
    proxy.SetFault({devserver::ProxyFault::Mode::Slow, challenge, 2});
    app_->ConnectServer(AddServer("127.0.0.1", proxy.port()));
    ASSERT_TRUE(WaitForLog("handshake ok"));
    // Two frames sent in one write must still come out as two boxes, in order, once all their
    // bytes have arrived.
    game_.SendToAll(devserver::GameServer::ReplyFrame(506, 0) +
                    devserver::GameServer::ReplyFrame(507, -1));
    ASSERT_TRUE(WaitFor([&] { return prompt_.boxes.size() == 2; }));
    EXPECT_EQ(prompt_.boxes[0].text, "密码修改成功。");
    EXPECT_EQ(prompt_.boxes[1].text, "输入的原始密码不正确！");
    EXPECT_TRUE(app_->FConnected);
}

TEST_F(LinkTest, EveryChangeOfTheTreesNodeConnectsAndAPressOnItDoesNotAgain) {
    const int a = AddServer("127.0.0.1", game_.port(), "1");
    const int group = -1;
    // The keys move the current node: a group node chooses no server.
    app_->TreeChangeNode(group);
    // -1 is not a server index, so changing to it only asks the user to choose a server.
    EXPECT_EQ(view_.statusLines.last(), "请选择服务器...");
    app_->TreeChangeNode(a);
    // The press that made the node current comes after the change: one connection.
    app_->TreeMouseDown(a);
    ASSERT_TRUE(WaitForStatus("服务器状态良好"));
    ASSERT_TRUE(WaitForLog("handshake ok"));
    EXPECT_EQ(game_.Log().count("connect"), 1);
    EXPECT_EQ(app_->State().selection.g_nServerId, 1);
    EXPECT_TRUE(view_.buttonEnabled.value(view::ViewButton::Start));
    // No node at all (the tree emptied): nothing happens.
    view_.statusLines.clear();
    app_->TreeChangeNode(std::nullopt);
    EXPECT_TRUE(view_.statusLines.isEmpty());
}

TEST_F(LinkTest, AServerThatRefusedIsShownUnreachableUntilItAnswers) {
    const int port = game_.port();
    // Stopping the server leaves its port with nothing listening, so the connect is refused. The
    // refusal text is kept both as the view's mark and by the app for that index.
    game_.Stop();
    const int server = AddServer("127.0.0.1", port, "3");
    app_->ConnectServer(server);
    ASSERT_TRUE(WaitForStatus("无法连接服务器(拒绝连接)"));
    EXPECT_EQ(view_.unreachableMarks.value(server), "无法连接服务器(拒绝连接)");
    EXPECT_EQ(app_->ServerUnreachableText(server), "无法连接服务器(拒绝连接)");
    // Up again on the same port: the next connection clears the mark.
    devserver::GameServer again;
    // Start(port) returns the port it got, so equality proves the new server took the same port.
    ASSERT_EQ(again.Start(port), port);
    app_->ConnectServer(server);
    ASSERT_TRUE(WaitFor([&] { return again.Log().contains("handshake ok"); }));
    ASSERT_TRUE(WaitFor([&] { return app_->ServerUnreachableText(server).isEmpty(); }));
    // The "unset" default tells a missing entry apart from an empty one. The view must have been
    // sent an empty mark, not merely left alone.
    EXPECT_EQ(view_.unreachableMarks.value(server, "unset"), "");
}
