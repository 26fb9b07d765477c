// The controller's game link: selecting a server, connecting, the socket's events, the
// handshake and the replies of the older account operations.
#include <QHostInfo>
#include <QRegularExpression>

#include "core/client_app.h"
#include "link/handshake.h"
#include "platform/network_failure.h"
#include "platform/trace.h"

namespace ostra::core {

using state::mtError;
using state::mtNormal;
using state::mtWaringin;

namespace {

// Warning printed whenever the chosen index has no usable server item.
const QString kChooseServer = QStringLiteral("请选择服务器...");

// A server can be connected only when it exists, has a host and has a positive port; a null item
// from GetItem fails here too.
bool Selectable(const catalogue::TServerItem* item) {
    return item && !item->FHost.isEmpty() && item->FPort > 0;
}

}  // namespace

// A press on a node takes the same path as a change of node; the same-server check in
// ConnectServer keeps the pair from opening two connections.
void TuClientApp::TreeMouseDown(std::optional<int> nodeServer) {
    ConnectServer(nodeServer);
}

// The server the tree highlights is the one the game starts on: every change of the current
// node connects, whether a click, the arrow keys, Home/End, typing a name or the program made it.
void TuClientApp::TreeChangeNode(std::optional<int> nodeServer) {
    ConnectServer(nodeServer);
}

// An empty optional does nothing and leaves the buttons and pending state as they were. Otherwise
// any pending auto-connect and held selection are dropped, and the buttons stay off until
// SocketConnect or the same-server check turns them back on.
void TuClientApp::ConnectServer(std::optional<int> nodeServer) {
    if (!nodeServer)
        return;
    autoConnectPending_ = false;
    pendingSelection_.reset();
    EnableButtons(false);
    catalogue::TServerItem* item = FServerInfo.FServerList.GetItem(*nodeServer);
    if (!Selectable(item)) {
        Print(mtWaringin, kChooseServer);
        return;
    }
    const QString host = item->FHost;
    const int port = item->FPort;
    // connectList_ keeps one entry per host; the first visit records the port and later visits
    // reuse the entry.
    TServerConnectInfo* entry = connectList_.GetServer(host);
    if (!entry) {
        entry = &connectList_.AddDomain(host);
        entry->FPort = port;
    }
    // The host is resolved only while the entry has no address, so later selections reuse the
    // cached IP; a failed lookup leaves it empty and the next selection tries again.
    if (entry->FIP.isEmpty()) {
        entry->FIP = ResolveHostIP(host);
        entry->FConnect = !entry->FIP.isEmpty();
        entry->FLastConnect = services_.clock->TickMs();
    }
    // Same server means the socket already targets the cached IP and this port; an empty socket
    // address never counts as the same.
    const bool same = !FClientSocket.Address().isEmpty() && FClientSocket.Address() == entry->FIP &&
                      FClientSocket.Port() == port;
    if (same && FConnected) {
        EnableButtons(true);  // already connected to this server
        return;
    }
    // The press that made a node current reports it again: one connection attempt is enough.
    if (same && FTryConnecting)
        return;
    // An attempt still running to another server is abandoned before the new one starts.
    if (FTryConnecting)
        FClientSocket.Close();
    SelectAndConnect(*item, entry->FIP);
}

// Unlike ConnectServer, this path resolves a host name on every change and keeps no cache; while a
// selection is held the change is ignored entirely.
void TuClientApp::ServerComboboxChange(int serverIndex) {
    if (SelectionHeld())
        return;
    autoConnectPending_ = false;
    pendingSelection_.reset();
    EnableButtons(false);
    catalogue::TServerItem* item = FServerInfo.FServerList.GetItem(serverIndex);
    if (!Selectable(item)) {
        Print(mtWaringin, kChooseServer);
        return;
    }
    if (FTryConnecting)
        FClientSocket.Close();
    QString address = item->FHost;
    // Text already in dotted form is used as it is; a failed lookup passes an empty address on.
    if (!IsIPAddress(address))
        address = ResolveHostIP(address);
    SelectAndConnect(*item, address);
}

// Records the item as the current selection and switches the message coder to the item's key, then
// opens the socket. The handshake flag is raised before Open, so the first read after connecting
// is treated as the challenge.
void TuClientApp::SelectAndConnect(catalogue::TServerItem& item, const QString& address) {
    auto& selection = state_.selection;
    item.FActive = true;
    selection.g_sServerName = item.FDisplayName;
    selection.g_sServerKey = item.FKey;
    FMessageCoder.UsePasswordFromKey(QString::fromLatin1(item.FKey));
    selection.g_sServerIP = address;
    selection.g_nServerPort = item.FPort;
    serverChosen_ = true;
    // SocketConnect and SocketError use this key to clear or set the server's reachability mark in
    // the tree.
    connectingKey_ = ServerKey(item);

    // Closing a live link first lets its disconnect say "服务器连接断开" before we reconnect.
    FClientSocket.Close();
    FTryConnecting = true;
    FConnected = false;
    FClientSocket.SetAddress(address);
    FClientSocket.SetPort(item.FPort);
    FNeedTokenID = true;
    PrintWait(mtWaringin, QStringLiteral("正在连接服务器"));
    FClientSocket.Open();

    bool numeric = false;
    // For example "12" sets the id to 12, while "abc" keeps the previous id, which LaunchGame
    // checks against 0.
    const int id = item.Fsrvid.toInt(&numeric);
    // A server id that is not a number leaves the remembered one as it was.
    if (numeric)
        selection.g_nServerId = id;
    else
        platform::Trace(QStringLiteral("server id is not a number: %1").arg(item.Fsrvid));
}

// Without an injected lookup only IPv4 addresses are kept; an empty string means no address was
// found.
QString TuClientApp::ResolveHostIP(const QString& host) const {
    // Blocks until the lookup returns, as the selection expects; the last address wins.
    QStringList addresses;
    if (services_.lookupHost) {
        addresses = services_.lookupHost(host);
    } else {
        for (const QHostAddress& a : QHostInfo::fromName(host).addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol)
                addresses << a.toString();
    }
    return addresses.isEmpty() ? QString() : addresses.last();
}

bool TuClientApp::IsIPAddress(const QString& text) {
    // Matches four dot-separated numbers, each from 0 to 255.
    static const QRegularExpression pattern(
        QStringLiteral("((?:(?:25[0-5]|2[0-4]\\d|((1\\d{2})|([1-9]?\\d)))\\.){3}(?:25[0-5]|2[0-4]"
                       "\\d|((1\\d{2})|([1-9]?\\d))))"));
    return pattern.match(text).hasMatch();
}

// Nothing is sent while the socket is not active; the frame is built with the current FCode.
void TuClientApp::SendToServer(const QByteArray& payload) {
    if (!FClientSocket.Active())
        return;
    FClientSocket.SendText(link::TakeClientFrame(FCode, payload));
}

void TuClientApp::SocketRead() {
    // Until the handshake answer is sent, reads bypass the frame buffer.
    if (FNeedTokenID) {
        // The whole read is the challenge frame. One that cannot be opened is left unanswered
        // and the next read is taken as the challenge again.
        const auto answer =
            link::HandshakeAnswer(link::ChallengeOfRead(FClientSocket.ReceiveText()));
        if (!answer) {
            platform::Trace(QStringLiteral("handshake challenge not understood"));
            return;
        }
        SendToServer(*answer);
        // Cleared only after an answer is sent; SocketDisconnect and SelectAndConnect raise it
        // again.
        FNeedTokenID = false;
        return;
    }
    // Later reads collect in frames_, which returns every complete frame and counts the bytes it
    // discarded.
    const link::TFrameBuffer::Batch batch = frames_.Append(FClientSocket.ReceiveText());
    if (batch.dropped > 0)
        platform::Trace(
            QStringLiteral("game link: %1 bytes without a frame end dropped").arg(batch.dropped));
    for (const QByteArray& content : batch.contents) ProcessServerMessage(content);
}

void TuClientApp::SocketConnect() {
    if (!FClientSocket.Active())
        return;
    FConnected = true;
    FTryConnecting = false;
    // A server marked unreachable earlier loses its mark once it accepts a connection.
    if (unreachable_.remove(connectingKey_) > 0)
        SetServerReachability(connectingKey_, QString());
    Print(mtNormal, QStringLiteral("服务器状态良好"));
    EnableButtons(true);
}

void TuClientApp::SocketDisconnect() {
    // The wording tells a dropped live link apart from a connection that never came up.
    Print(mtError, FConnected ? QStringLiteral("服务器连接断开") : QStringLiteral("服务器已关闭"));
    FConnected = false;
    FTryConnecting = false;
    FNeedTokenID = true;
    EnableButtons(false);
}

// Timeouts and refusals mark the server unreachable in the tree and print the reason; a
// not-a-socket error prints nothing; any other code prints a general failure.
void TuClientApp::SocketError(int& code) {
    FTryConnecting = false;
    if (code == link::kWsaTimedOut || code == link::kWsaConnRefused) {
        const QString why = platform::NetworkFailureText(code == link::kWsaTimedOut
                                                             ? platform::NetworkFailure::TimedOut
                                                             : platform::NetworkFailure::Refused);
        // Shown in the tree until the server answers again.
        unreachable_.insert(connectingKey_, QStringLiteral("无法连接服务器(%1)").arg(why));
        SetServerReachability(connectingKey_, unreachable_.value(connectingKey_));
        Print(mtError, QStringLiteral("无法连接服务器(%1)").arg(why));
    } else if (code != link::kWsaNotSocket)
        Print(mtError, QStringLiteral("服务器连接异常"));
    EnableButtons(false);
    // Zeroed through the reference once handled, so the caller sees 0.
    code = 0;
}

// Every list item with a matching key gets the mark, so duplicates of one server all change; an
// empty reason clears the mark.
void TuClientApp::SetServerReachability(const QString& key, const QString& why) {
    for (int i = 0; i < FServerInfo.FServerList.Count(); ++i)
        if (ServerKey(*FServerInfo.FServerList.GetItem(i)) == key)
            view_->MarkServerNode(i, why);
}

void TuClientApp::ShowReplyBox(const QString& text, PromptIcon icon) {
    services_.prompt->MessageBox(QStringLiteral("提示信息"), text, icon, PromptButtons::Ok);
}

// Frames starting with '+' and frames shorter than an encoded header are ignored. Only the header
// is decoded, and its Recog picks the reply text.
void TuClientApp::ProcessServerMessage(const QByteArray& content) {
    if (content.startsWith('+') || content.size() < link::kEncodedMessageLength)
        return;
    const link::TDefaultMessage header =
        FMessageCoder.DecodeMessage(content.left(link::kEncodedMessageLength));
    const int recog = header.Recog;
    const PromptIcon none = PromptIcon::None, error = PromptIcon::Error;
    // Replies 504, 506 and 508 close their form. Replies 505, 507 and 509 re-enable that form's
    // submit so the player can try again, and choose their text by Recog. Any other ident is
    // ignored.
    switch (header.Ident) {
        case 504:
            ShowReplyBox(QStringLiteral("您的帐号创建成功。\r请妥善保管您的帐号和密码，\r"
                                        "并且不要因任何原因把帐号和密码告诉任何其他人。"),
                         none);
            view_->CloseForm(ViewForm::NewAccount);
            break;
        case 505:
            // Recog values other than -2, 0 and 1 show the generic failure text with the code
            // appended, e.g. "Code: 3".
            if (recog == -2)
                ShowReplyBox(QStringLiteral("此帐号名被禁止使用！"), none);
            else if (recog == 0)
                ShowReplyBox(
                    QStringLiteral("帐号 \"") + FNewAccount +
                        QStringLiteral("\" 已被其他的玩家使用了。\r请选择其它帐号名注册。"),
                    none);
            else if (recog == 1)
                ShowReplyBox(QStringLiteral("验证码输入错误，请重新输入！！！"), none);
            else
                ShowReplyBox(
                    QStringLiteral("帐号创建失败，请确认帐号是否包括空格、及非法字符！Code: ") +
                        QString::number(recog),
                    none);
            view_->EnableFormSubmit(ViewForm::NewAccount);
            break;
        case 506:
            view_->CloseForm(ViewForm::ChangePassword);
            ShowReplyBox(QStringLiteral("密码修改成功。"), none);
            break;
        case 507:
            view_->EnableFormSubmit(ViewForm::ChangePassword);
            ShowReplyBox(recog == -2   ? QStringLiteral("此帐号被锁定！")
                         : recog == -1 ? QStringLiteral("输入的原始密码不正确！")
                         : recog == 0  ? QStringLiteral("输入的帐号不存在！！！")
                                       : QStringLiteral("输入的新密码长度小于四位！"),
                         none);
            break;
        case 508:
            view_->CloseForm(ViewForm::GetBackPassword);
            ShowReplyBox(QStringLiteral("密码找回成功。"), none);
            break;
        case 509:
            view_->EnableFormSubmit(ViewForm::GetBackPassword);
            ShowReplyBox(recog == -3 ? QStringLiteral("答案输入不正确！！！")
                         : recog == -2
                             ? QStringLiteral("此帐号被锁定！！！\r请稍候三分钟再重新执行此操作。")
                         : recog == -1 ? QStringLiteral("问题答案不正确！！！")
                         : recog == 0  ? QStringLiteral("输入的帐号不存在！！！")
                                       : QStringLiteral("未知错误！"),
                         error);
            break;
        default:
            break;
    }
}

}  // namespace ostra::core
