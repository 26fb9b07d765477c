// A launcher installed by a package lies where the player cannot write (under /usr/lib), so it
// cannot update itself there, and its default game folder beside it cannot be made. Started from
// the applications menu it runs from a copy of itself in the player's game folder instead: the
// folder remembered for its channel, else one under the player's data folder. This unit decides
// where that copy lies and puts the installed launcher there when the copy is missing, foreign or
// older; nothing is written outside the player's own folders.
#pragma once

#include <QString>

#include "launch/registry_store.h"

namespace ostra::launch {

// The launcher's file cannot be its own copy's (its folder is not the player's to write, or it
// lies in the package manager's folders /usr or /opt), and its folder is not a complete game
// client of either kind, where the launcher would simply run.
bool IsInstalledLauncher(const QString& executablePath);

// "<dataHome>/<the launcher's folder name>/GameClient<channel>/": for /usr/lib/PKG/ the data
// folder's PKG, one game folder per package and channel.
QString InstalledGameFolder(const QString& dataHome, const QString& executablePath, qint32 channel);

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
QString PlayerDataHome();

struct PlayerCopyInputs {
    QString executablePath;  // the installed launcher
    QString appName;         // sAppName: the copy is "<appName>.exe", as the game folder names it
    qint32 channel = 0;      // nGMChannel
    QString dataHome;        // see PlayerDataHome
};

struct PlayerCopy {
    QString path;         // the copy to run; empty when the launcher has to run where it is
    QString gameFolder;   // the folder holding it, ending with '/'
    bool copied = false;  // the installed launcher was copied there now
    QString reason;       // why there is no copy to run, for the trace
};

// The game folder remembered for the channel is used when it exists and takes the copy; else
// the default one above, which is made and remembered. A copy already there stays unless it is
// not a launcher or the installed one is newer.
PlayerCopy PreparePlayerCopy(const PlayerCopyInputs& in, const RegistryStore& registry);

}  // namespace ostra::launch
