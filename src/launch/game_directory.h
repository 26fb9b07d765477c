// Which folder holds the game client: the launcher's own when it stands inside a complete
// client, else the one remembered for its channel, else "GameClient<channel>" beside it. The
// launcher copies itself there and repairs a missing or foreign game executable.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "launch/registry_store.h"

namespace ostra::launch {

// The running launcher: file name, folder (with separator) and file version.
struct TGamteFileInfo {
    QString FileName;
    QString FilePath;
    QString Version;
};

// True when `folder` (with separator) holds a complete client of the game type. Names match
// whatever their letter case, as on the system the clients are made for.
bool CheckClientDirectory(const QString& folder, const QString& gameType);

// The path of the entry of `folder` named `name` in any letter case ("game.exe" for
// "Game.exe"); the exact name wins when several match. Empty when there is none.
QString FindInFolder(const QString& folder, const QString& name);

// Plain files of `folder` whose names end in `suffix` (letter case ignored, as the Windows mask
// "*.exe" matches), in the order the file system lists them.
QStringList ListFiles(const QString& folder, const QString& suffix);

struct GameDirectoryInputs {
    QString executablePath;  // the running launcher
    QString gameType;        // "vn" or "vn25D"
    QString appName;         // sAppName: the launcher copy is "<appName>.exe"
    qint32 channel = 0;      // nGMChannel
};

struct GameDirectoryResult {
    TGamteFileInfo launcher;
    QString g_sVornPath;  // ends with '/'
    bool insideClient = false;
};

GameDirectoryResult DecideGameDirectory(const GameDirectoryInputs& in,
                                        const RegistryStore& registry);

// A freedesktop launcher file "<title>.desktop" in `desktopFolder` for `target`, unless one of
// that title exists already: only a file the launcher wrote itself whose program is gone is
// written anew. `icon` is the picture file the entry shows (empty: the target's own). True when
// a file was written.
bool CreateDesktopShortcut(const QString& desktopFolder, const QString& target,
                           const QString& title, const QString& icon = {});
// The text of such a file (quoting per the desktop entry rules, '%' doubled in Exec). Nothing
// when the target, the title or the icon holds a line break or another control character.
// `wmClass` (when given) lets a task bar match the running windows to the entry.
std::optional<QString> DesktopEntryText(const QString& target, const QString& title,
                                        const QString& icon = {}, const QString& wmClass = {});

}  // namespace ostra::launch
