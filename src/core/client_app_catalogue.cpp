// The controller's catalogue check: the list service with its fallbacks, the server-list load,
// and the server tree and notice page built from the catalogue.
#include "core/client_app.h"

#include "catalogue/json_error_text.h"
#include "launch/settings_file.h"
#include "platform/termination.h"
#include "platform/trace.h"

namespace ostra::core {

using state::mtError;
using state::mtNormal;
using state::mtWaringin;

namespace {

const QString kLocalTestGroup = QStringLiteral("本地测试");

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
    bool listIn = false;
    bool result = false;
    if (!record.ServerListURL.isEmpty() && record.ServerListURL != u"local") {
        listIn = listService_.RequestMainModList(record.ServerListURL);
        // Closed during the wait: the backups are not asked.
        if (!listIn && platform::TerminationRequested())
            return false;
        if (!listIn) {
            Print(mtNormal, QStringLiteral("获取主服务器列表信息失败,正在尝试获取1号备用列表"));
            listIn = listService_.RequestBackupModList(record.ServerListURL2);
        }
        if (!listIn) {
            Print(mtNormal,
                  QStringLiteral("获取1号备用服务器列表信息失败,正在尝试获取2号备用列表"));
            listIn = listService_.RequestBackupModList(record.ServerListURL3);
        }
        if (!listIn)
            Print(mtNormal, QStringLiteral("无法获取服务器列表..."));
        result = listService_.CheckModListResult();
    } else {
        FServerInfo.SetResFolder(QString::fromLatin1(catalogue::kDefaultResFolder));
        for (const char* host : {"127.0.0.1", "192.168.0.1", "192.168.1.1"})
            AddLocalTestServer(FServerInfo, QString::fromLatin1(host));
        launch::ReadSettingsFile(SettingsPath(), state_);
        LoadGameList();
        result = true;
    }
    if (listIn)
        return result;
    // Nothing came in (always so in local test mode): show the list of the last good run.
    const bool cached = LoadServerInfoString(state_.settings.g_sServerListCache);
    if (cached)
        Print(mtNormal, QStringLiteral("更新登陆器列表完成..."));
    return cached;
}

bool TuClientApp::LoadServerInfoString(const QString& received) {
    const QString text = catalogue::DecipherServerListText(received, FServerInfo.FModinfo.FisEncrypt);
    const bool result = FServerInfo.LoadServerListFromJSONString(text);
    launch::ApplyCatalogueDefaults(FServerInfo, state_.settings);
    launch::ReadSettingsFile(SettingsPath(), state_);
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

void TuClientApp::ShowSavedServerList() {
    const QString& saved = state_.settings.g_sServerListCache;
    // The cache holds the deciphered text; it is loaded as it is.
    FServerInfo.FServerList.Clear();
    if (!saved.isEmpty() && FServerInfo.LoadServerListFromJSONString(saved)) {
        launch::ApplyCatalogueDefaults(FServerInfo, state_.settings);
        launch::ReadSettingsFile(SettingsPath(), state_);
        LoadGameList();
    }
    PrintSavedListLine();
}

void TuClientApp::PrintSavedListLine() {
    if (FServerInfo.FServerList.Count() == 0)
        Print(mtError, QStringLiteral("服务器列表获取失败,也没有保存的服务器列表"));
    else
        Print(mtWaringin, QStringLiteral("服务器列表获取失败,显示的是上次保存的服务器列表"));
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
    if (groups.isEmpty())
        return;
    EnableButtons(false);
    if (defaultGroup >= 0)
        view_->SelectServerNode(defaultGroup, defaultServer);
    if (view_->ServerTreeEnabled())
        state_.g_boTreeFilled = true;
    else
        // A client run holds the tree: the automatic connection waits for the run's end.
        autoConnectPending_ = true;
}

void TuClientApp::TreeEnabledAgain() {
    // Only when the player has not chosen a server while the tree was held.
    if (!autoConnectPending_ || !view_->HasServerTree() || !view_->ServerTreeEnabled())
        return;
    autoConnectPending_ = false;
    state_.g_boTreeFilled = true;
}

}  // namespace ostra::core
