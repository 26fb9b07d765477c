// The mod information: the list service's first reply, telling the launcher which game it serves
// (server-list address, client download address, whether the server list comes enciphered, and
// the game type that picks the client kind).
#pragma once

#include <QString>

#include <span>

namespace ostra::catalogue {

struct TModDateItem {
    QString id, name, logo, srvlist, operid, winURL, noticeURL, homeURL, helpURL;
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
};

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
