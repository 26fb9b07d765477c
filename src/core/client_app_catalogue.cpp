// The controller's catalogue check: the list service with its fallbacks, the server-list load,
// and the server tree and notice page built from the catalogue.
#include "core/client_app.h"

#include "catalogue/json_error_text.h"
#include "launch/settings_file.h"
#include "platform/termination.h"
#include "platform/trace.h"
#include "platform/wait_loop.h"

namespace ostra::core {

using state::mtError;
using state::mtNormal;
using state::mtWaringin;

namespace {

const QString kLocalTestGroup = QStringLiteral("本地测试");
// How the tree and the status line say that the servers shown are those of an earlier run.
const QString kSavedListNote = QStringLiteral("显示的是上次保存的服务器列表");

void AddLocalTestServer(catalogue::TServerInfo& info, const QString& host) {
    catalogue::TServerItem& item = info.FServerList.Add();
    item.FGroupName = kLocalTestGroup;
    item.FDisplayName = QStringLiteral("本地测试(%1:7000)").arg(host);
    item.FHost = host;
    item.FPort = 7000;
    item.FImageIndex = 1;
}

}  // namespace

bool TuClientApp::CheckServerInfo() {
    const appendix::TLauncherConfig record = services_.readConfigRecord();
    const bool local = LocalTestMode();
    bool listIn = false;
    bool result = false;
    if (!local) {
        PrintRoutine(mtNormal, FServerInfo.FServerList.Count() > 0
                                   ? QStringLiteral("正在获取服务器列表…") + u',' + kSavedListNote
                                   : QStringLiteral("正在获取服务器列表…"));
        listRequestRunning_ = true;
        {
            // The window stays the player's while the service is asked: the saved list can be
            // chosen from and the game started. What the player starts meanwhile (a login)
            // waits as usual.
            const platform::InputOpenDuringWaits open;
            listIn = listService_.RequestMainModList(record.ServerListURL);
            // Closed during the wait: the backups are not asked.
            if (!listIn && platform::TerminationRequested()) {
                listRequestRunning_ = false;
                return false;
            }
            if (!listIn) {
                PrintRoutine(mtNormal,
                             QStringLiteral("获取主服务器列表信息失败,正在尝试获取1号备用列表"));
                listIn = listService_.RequestBackupModList(record.ServerListURL2);
            }
            if (!listIn && !platform::TerminationRequested()) {
                PrintRoutine(
                    mtNormal,
                    QStringLiteral("获取1号备用服务器列表信息失败,正在尝试获取2号备用列表"));
                listIn = listService_.RequestBackupModList(record.ServerListURL3);
            }
        }
        // A mod list that came in has started the server-list transfer, which clears the flag
        // when it ends.
        modListIn_ = listIn && !FServerInfo.FModinfo.GetServerLstUrl().isEmpty();
        listRequestRunning_ = modListIn_;
        if (listIn)
            result = listService_.CheckModListResult();
        if (platform::TerminationRequested())
            return false;
    } else {
        FServerInfo.SetResFolder(QString::fromLatin1(catalogue::kDefaultResFolder));
        for (const char* host : {"127.0.0.1", "192.168.0.1", "192.168.1.1"})
            AddLocalTestServer(FServerInfo, QString::fromLatin1(host));
        launch::ReadSettingsFile(SettingsPath(), state_);
        LoadGameList();
        result = true;
    }
    if (listIn && result)
        return true;
    // Nothing usable came in (always so in local test mode): show the list of the last good
    // run. In local test mode it comes on top of the test servers.
    if (!local)
        FServerInfo.FServerList.Clear();
    const bool cached = LoadServerInfoString(state_.settings.g_sServerListCache);
    if (!local)
        ScheduleListRetry(listIn ? QStringLiteral("服务器列表地址无效")
                                 : listService_.LastFailureText());
    else if (cached)
        Print(mtNormal, QStringLiteral("更新登陆器列表完成..."));
    return cached;
}

bool TuClientApp::ShowSavedListAtStart() {
    // Local test mode shows its servers at once anyway.
    if (LocalTestMode())
        return false;
    const QString& saved = state_.settings.g_sServerListCache;
    if (saved.isEmpty())
        return false;
    FServerInfo.FServerList.Clear();
    if (!FServerInfo.LoadServerListFromJSONString(saved) || FServerInfo.FServerList.Count() == 0) {
        FServerInfo.FServerList.Clear();
        return false;
    }
    launch::ApplyCatalogueDefaults(FServerInfo, state_.settings);
    launch::ReadSettingsFile(SettingsPath(), state_);
    LoadGameList();
    view_->SetServerTreeNote(kSavedListNote);
    platform::Trace(QStringLiteral("saved server list shown at start"));
    return true;
}

void TuClientApp::ScheduleListRetry(const QString& reason) {
    const QString why = reason.isEmpty() ? QString() : u'(' + reason + u')';
    const QString when = QStringLiteral("%1秒后重试").arg(listRetryTimer_.interval() / 1000);
    if (FServerInfo.FServerList.Count() == 0) {
        view_->SetServerTreeNote(QString());
        Print(mtError, QStringLiteral("服务器列表获取失败") + why +
                           QStringLiteral(",也没有保存的服务器列表,") + when);
    } else {
        view_->SetServerTreeNote(kSavedListNote);
        Print(mtWaringin,
              QStringLiteral("服务器列表获取失败") + why + u',' + kSavedListNote + u',' + when);
    }
    listRetryTimer_.start();
}

void TuClientApp::RetryServerList() {
    listRetryTimer_.stop();
    if (listRequestRunning_ || platform::TerminationRequested())
        return;
    // Something the player started is waiting (a login): asking the service from inside that
    // wait would let the player's input in below it. A little later, then.
    if (platform::MainThreadWaiting()) {
        QTimer::singleShot(1000, this, &TuClientApp::RetryServerList);
        return;
    }
    platform::Trace(QStringLiteral("server list asked again"));
    const QString serverList = FServerInfo.FModinfo.GetServerLstUrl();
    if (modListIn_ && !serverList.isEmpty()) {
        listService_.DownLoadSrvList(serverList);
        return;
    }
    CheckServerInfo();
    // A catalogue that comes in only now still brings its updates.
    if (modListIn_ && !updateStepsDone_ && !FAtCheckVer && !platform::TerminationRequested()) {
        FAtCheckVer = true;
        const bool goOn = RunUpdateSteps();
        if (!goOn)
            return;
        FAtCheckVer = false;
        TreeEnabledAgain();
    }
}

bool TuClientApp::LoadServerInfoString(const QString& received) {
    const QString text =
        catalogue::DecipherServerListText(received, FServerInfo.FModinfo.FisEncrypt);
    const bool result = FServerInfo.LoadServerListFromJSONString(text);
    launch::ApplyCatalogueDefaults(FServerInfo, state_.settings);
    ReadSettingsKeepingChoice();
    if (result) {
        state_.settings.g_sServerListCache = text;
        QString error;
        if (!launch::SaveServerListCache(CachePath(), state_.settings, &error))
            platform::Trace(QStringLiteral("server-list cache not written: %1").arg(error));
    } else {
        platform::Trace(QStringLiteral("server list not loaded: %1")
                            .arg(text.isEmpty() ? QStringLiteral("empty")
                                                : QStringLiteral("not JSON, ") +
                                                      catalogue::JsonErrorText(text.toUtf8())));
        // The cache stays as it was; its list is shown instead.
        FServerInfo.LoadServerListFromJSONString(state_.settings.g_sServerListCache);
    }
    LoadGameList();
    return result;
}

void TuClientApp::ReadSettingsKeepingChoice() {
    // The server the player chose in this run wins over the one the file remembers.
    const qint32 chosen = state_.selection.g_nServerId;
    launch::ReadSettingsFile(SettingsPath(), state_);
    if (serverChosen_)
        state_.selection.g_nServerId = chosen;
}

void TuClientApp::ShowSavedServerList() {
    const QString& saved = state_.settings.g_sServerListCache;
    // The cache holds the deciphered text; it is loaded as it is.
    FServerInfo.FServerList.Clear();
    if (!saved.isEmpty() && FServerInfo.LoadServerListFromJSONString(saved)) {
        launch::ApplyCatalogueDefaults(FServerInfo, state_.settings);
        ReadSettingsKeepingChoice();
        LoadGameList();
    }
}

QList<ServerTreeGroup> TuClientApp::GroupServers() const {
    QList<ServerTreeGroup> groups;
    QList<int> pool;
    for (int i = 0; i < FServerInfo.FServerList.Count(); ++i) pool << i;
    while (!pool.isEmpty()) {
        const QString name = FServerInfo.FServerList.GetItem(pool.first())->FGroupName;
        ServerTreeGroup& group = groups.emplace_back();
        group.caption = name;
        for (auto it = pool.begin(); it != pool.end();) {
            const catalogue::TServerItem* item = FServerInfo.FServerList.GetItem(*it);
            if (item->FGroupName != name) {
                ++it;
                continue;
            }
            group.servers << ServerTreeNode{item->FDisplayName + item->GetStateText(),
                                            item->FImageIndex, *it};
            it = pool.erase(it);
        }
    }
    return groups;
}

void TuClientApp::LoadGameList() {
    if (view_->HasWebBrowser())
        view_->ShowNoticePage();
    if (!view_->HasServerTree())
        return;
    const int images = view_->ServerTreeImageCount();
    QList<ServerTreeGroup> groups = GroupServers();
    int defaultGroup = -1, defaultServer = -1;
    const qint32 wanted = state_.selection.g_nServerId;
    for (int g = 0; g < groups.size(); ++g) {
        groups[g].image = images >= 1 ? 0 : -1;
        for (int s = 0; s < groups[g].servers.size(); ++s) {
            ServerTreeNode& node = groups[g].servers[s];
            node.image = node.image >= 0 && node.image < images ? node.image : -1;
            const catalogue::TServerItem* item = FServerInfo.FServerList.GetItem(node.serverIndex);
            bool numeric = false;
            const int id = item->Fsrvid.toInt(&numeric);
            // The last server with the remembered id, or the very first server.
            const bool match = wanted != 0 ? numeric && id == wanted : defaultGroup < 0;
            if (match) {
                defaultGroup = g;
                defaultServer = s;
            }
        }
    }
    view_->FillServerTree(groups);
    MarkUnreachableServers();
    if (groups.isEmpty())
        return;
    EnableButtons(false);
    const bool free = view_->ServerTreeEnabled() && !SelectionHeld();
    if (defaultGroup >= 0) {
        // Held by the update steps or a client run: the selection is made when they end.
        if (free) {
            pendingSelection_.reset();
            view_->SelectServerNode(defaultGroup, defaultServer);
        } else {
            pendingSelection_ = std::make_pair(defaultGroup, defaultServer);
        }
    }
    if (free)
        state_.g_boTreeFilled = true;
    else
        // The automatic connection waits for the tree to be free again.
        autoConnectPending_ = true;
}

void TuClientApp::TreeEnabledAgain() {
    if (!view_->HasServerTree() || !view_->ServerTreeEnabled() || SelectionHeld())
        return;
    ApplyPendingSelection();
    // Only when the player has not chosen a server while the tree was held.
    if (!autoConnectPending_)
        return;
    autoConnectPending_ = false;
    state_.g_boTreeFilled = true;
}

void TuClientApp::ApplyPendingSelection() {
    if (!pendingSelection_ || SelectionHeld() || !view_->HasServerTree() ||
        !view_->ServerTreeEnabled())
        return;
    const auto [group, server] = *pendingSelection_;
    pendingSelection_.reset();
    platform::Trace(QStringLiteral("deferred server selection made"));
    view_->SelectServerNode(group, server);
    // Connects as after any fill (the tree's own change event may have done so already).
    autoConnectPending_ = false;
    state_.g_boTreeFilled = true;
}

QString TuClientApp::ServerKey(const catalogue::TServerItem& item) const {
    return item.FHost + u':' + QString::number(item.FPort);
}

QString TuClientApp::ServerUnreachableText(int serverIndex) const {
    const catalogue::TServerItem* item = FServerInfo.FServerList.GetItem(serverIndex);
    return item ? unreachable_.value(ServerKey(*item)) : QString();
}

void TuClientApp::MarkUnreachableServers() {
    if (unreachable_.isEmpty() || !view_->HasServerTree())
        return;
    for (int i = 0; i < FServerInfo.FServerList.Count(); ++i)
        if (const QString why = ServerUnreachableText(i); !why.isEmpty())
            view_->MarkServerNode(i, why);
}

}  // namespace ostra::core
