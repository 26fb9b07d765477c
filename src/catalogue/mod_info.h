// The mod information: the list service's first reply, telling the launcher which game it serves
// (server-list address, client download address, whether the server list comes enciphered, and
// the game type that picks the client kind).
#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <span>

#include "catalogue/server_items.h"

namespace ostra::catalogue {

struct TModDateItem {
    QString id, name, logo, srvlist, operid, winURL, noticeURL, homeURL, helpURL;
};

// Where the operator publishes a new launcher ("launcherUpdate" of a mod list).
struct TLauncherUpdate {
    QString url, file, md5;
    bool zip = false;
    TupDownKind kind = dkHttp;
};

class TModinfo {
  public:
    // Loads a mod-list text, plain or in the substituted form. Members the text lacks keep their
    // values. `GameType` becomes "vn25D" when the text says so and is never set back.
    bool InitModinfo(const QString& Source, QString& GameType);

    QString GetServerLstUrl() const { return ModeItemAray.srvlist; }
    void SetServerLstUrl(const QString& url) { ModeItemAray.srvlist = url; }
    QString GetWinUrl() const { return ModeItemAray.winURL; }
    QString GetNoticeUrl() const { return ModeItemAray.noticeURL; }
    QString GetHomeUrl() const { return ModeItemAray.homeURL; }
    QString GetHelpUrl() const { return ModeItemAray.helpURL; }

    QString resURL;
    QString resVer;
    QString refer;
    qint32 urlsuffix = 0;
    qint32 currVersion = 0;
    qint32 reviewVersion = 0;
    TModDateItem ModeItemAray;
    bool FneedNP = false;
    bool FisEncrypt = false;
    // Extensions older launchers ignore: the launcher's own update and the operator's files
    // ("updateItems"). Like the other members, a later list without them keeps these.
    std::optional<TLauncherUpdate> launcherUpdate;
    std::optional<QList<TUpdateItem>> updateItems;
};

// The download kinds and types as a mod list names them: "http", "baidu", "360", "ftp",
// "album"; "system", "background", "ifneed". Nothing for another name.
std::optional<TupDownKind> DownKindFromName(const QString& name);
std::optional<TutDownType> DownTypeFromName(const QString& name);

// One plain character and the four characters that may stand for it in a substituted mod list.
struct ModListSubstitution {
    char16_t plain;
    char16_t codes[4];
};
std::span<const ModListSubstitution> ModListSubstitutions();

// Undoes the list service's character substitution: the text's ANSI bytes read as UTF-8, with
// each substitute character replaced by its plain one.
QString UnsubstituteModList(const QString& text);

}  // namespace ostra::catalogue
