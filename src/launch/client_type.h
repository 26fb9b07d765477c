// The two kinds of game client and what tells them apart: the type code from the mod list, the
// executable's name, and the file descriptions that mark the launcher and the game client.
#pragma once

#include <QString>

namespace ostra::launch {

inline constexpr char kUnityGameType[] = "vn25D";
inline constexpr char kUnityClientExe[] = "hyOstra3D.exe";
inline constexpr char kClassicClientExe[] = "Game.exe";
inline constexpr char kUnityDataFolder[] = "hyOstra3D_Data";

// File descriptions in the version resources: a launcher's and the game client's.
inline constexpr char kLauncherFileDescription[] = "游戏登陆器";
inline constexpr char kGameModuleDescription[] = "game Module";

// Only the exact code selects the 2.5D client; any other text, other letter case included,
// is the default client.
inline bool IsUnityGameType(const QString& gameType) {
    return gameType == QLatin1String(kUnityGameType);
}

inline QString ClientExecutableName(const QString& gameType) {
    return QString::fromLatin1(IsUnityGameType(gameType) ? kUnityClientExe : kClassicClientExe);
}

}  // namespace ostra::launch
