// The server catalogue: what the operator offers. Mod information, the parsed server list, the
// flat list of selectable servers, update items and the operator-side defaults other parts of
// the launcher consult.
#pragma once

#include <QString>

#include "catalogue/mod_info.h"
#include "catalogue/server_items.h"
#include "catalogue/srvlist.h"

namespace ostra::catalogue {

class TServerInfo {
  public:
    void Clear();
    bool LoadModInfoFromJSONString(const QString& Source, QString& GameType);
    // Appends the servers of the list to FServerList (which it does not empty first).
    bool LoadServerListFromJSONString(const QString& Source);
    void SetResFolder(const QString& folder);

    int GetFileCount() const { return FUpdateItems.Count(); }
    int GetSysFileCount() const { return CountOf(dtSystem); }
    int GetBgFileCount() const { return CountOf(dtBackground); }
    int GetDownIfNeedFileCount() const { return CountOf(dtDownIfNeed); }

    TUpdateItems FUpdateItems;
    QString FLoginURL, FPayURL, FHomeURL, FContactURL;
    TServerList FServerList;
    QString FResFolder;
    QString FMiniURL;
    bool FClassicsUI = true;
    bool FFullScreen = false;
    bool FVBlank = true;
    bool FDo3D = true;
    TDisplaySize FDisplaySize = ds1024;
    QString FMiniPwd;
    bool FEnabledMini = false;
    bool FLoginVerZip = false;
    QString FLoginVerMD5;
    TupDownKind FLoginVerKind = dkHttp;
    QString FLoginVerURL;
    QString FLoginVerFile;
    quint8 FClientType = 0;
    bool FAutoClientType = true;
    quint8 FMaxClient = 3;
    quint8 FAssistantKind = 0;
    TSecurityFiles FSecurityFiles;
    bool FCreateShortCut = true;
    QString FClientFileName = QStringLiteral("Brisk.exe");
    bool FIDLetterNum = false, FIDFirstLetter = false, FIDNameReq = false, FIDBirthReq = false,
         FIDQSReq = false, FIDQQReq = false, FIDMailReq = false, FIDMobileReq = false,
         FIDIDReq = false;
    bool FIDShowName = true, FIDShowBirth = true, FIDShowQS = true, FIDShowMobile = true,
         FIDShowID = true, FIDShowQQ = true, FIDShowMail = true;
    TModinfo FModinfo;
    TSrvlist FSrvlist;

  private:
    int CountOf(TutDownType type) const;
};

inline constexpr char kDefaultResFolder[] = "OstraResource\\";

// The server-list text as received, deciphered when the mod information says lists come
// enciphered (Base64 of the marker and the XXTEA ciphertext of the list's ANSI bytes). A text
// without the marker stays as it is; one that does not decipher becomes empty.
QString DecipherServerListText(const QString& received, bool isEncrypt);

}  // namespace ostra::catalogue
