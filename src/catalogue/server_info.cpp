/*
 * Fills the catalogue from the service's replies. Mod information is parsed by FModinfo and copied
 * into the flat URL, launcher-version and update-item fields. The server list is parsed by
 * FSrvlist and flattened into FServerList. Enciphered list text is turned back into plain text by
 * DecipherServerListText.
 */
#include "catalogue/server_info.h"

#include "appendix/xxtea_codec.h"
#include "platform/ansi_text.h"

namespace ostra::catalogue {

// Resets the catalogue fields to the header defaults; FModinfo, FSrvlist, FResFolder and the
// FLoginVer fields are left as they are.
void TServerInfo::Clear() {
    FUpdateItems.Clear();
    FServerList.Clear();
    FLoginURL.clear();
    FPayURL.clear();
    FHomeURL.clear();
    FContactURL.clear();
    FMiniPwd.clear();
    FMiniURL.clear();
    FClassicsUI = true;
    FFullScreen = false;
    FVBlank = true;
    FDo3D = true;
    FDisplaySize = ds1024;
    FEnabledMini = false;
    FAssistantKind = 0;
}

bool TServerInfo::LoadModInfoFromJSONString(const QString& Source, QString& GameType) {
    const bool result = FModinfo.InitModinfo(Source, GameType);
    // These copies run even when InitModinfo failed, in which case they repeat FModinfo's earlier
    // values.
    FLoginURL = FModinfo.GetNoticeUrl();
    FPayURL = FModinfo.GetHomeUrl();
    FHomeURL = FModinfo.GetHomeUrl();
    FContactURL = FModinfo.GetHelpUrl();
    if (const std::optional<TLauncherUpdate>& update = FModinfo.launcherUpdate) {
        FLoginVerURL = update->url;
        FLoginVerFile = update->file;
        FLoginVerMD5 = update->md5;
        FLoginVerZip = update->zip;
        FLoginVerKind = update->kind;
    }
    if (FModinfo.updateItems) {
        FUpdateItems.Clear();
        // FUpdateItems is replaced only when the mod list carried "updateItems".
        for (const TUpdateItem& item : *FModinfo.updateItems) FUpdateItems.Add() = item;
    }
    return result;
}

bool TServerInfo::LoadServerListFromJSONString(const QString& Source) {
    const bool result = FSrvlist.InitServerLst(Source);
    for (const TServerGroupItem& group : FSrvlist.FGroup) {
        // Walked from last to first, so each group's servers land in FServerList in reverse order.
        for (auto it = group.FserverData.crbegin(); it != group.FserverData.crend(); ++it) {
            bool portOk = true, stateOk = true;
            int port = it->Fport.toInt(&portOk);
            // A non-empty proxy port overrides the port: with "7000" and "8000", FPort becomes
            // 8000. If "8000" were "abc" instead, the entry is skipped.
            if (!it->Fportxy.isEmpty())
                port = it->Fportxy.toInt(&portOk);
            const int state = it->Fstate.toInt(&stateOk);
            if (!portOk || !stateOk)
                continue;  // a number that does not convert skips this entry only
            TServerItem& item = FServerList.Add();
            item.FGroupName = group.FName;
            item.FDisplayName = it->Fsrvname;
            item.FHost = it->Fsrvip;
            item.FPort = port;
            item.Fsrvid = it->Fsrvid;
            item.FState = state;
            item.FImageIndex = 1;
        }
    }
    return result;
}

void TServerInfo::SetResFolder(const QString& folder) {
    FResFolder = folder.isEmpty() ? QString::fromLatin1(kDefaultResFolder) : folder;
}

// Disabled items are counted too.
int TServerInfo::CountOf(TutDownType type) const {
    int n = 0;
    for (const TUpdateItem& item : FUpdateItems) n += item.FDownType == type ? 1 : 0;
    return n;
}

QString DecipherServerListText(const QString& received, bool isEncrypt) {
    if (!isEncrypt)
        return received;
    const QByteArray bytes = QByteArray::fromBase64(received.toLatin1());
    const QByteArray marker = appendix::XxteaMarker();
    if (!bytes.startsWith(marker))
        return received;
    return platform::FromAnsi(
        appendix::XxteaDecrypt(bytes.mid(marker.size()), appendix::LauncherXxteaKey()));
}

}  // namespace ostra::catalogue
