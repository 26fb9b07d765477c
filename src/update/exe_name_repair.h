// Name repair after the default client's package was unpacked. Older unpackers wrote names that
// the package stored in UTF-8 through the ANSI code page, so a game folder can hold names like
// "娓告垙.exe" for "游戏.exe"; the game module may also arrive under another name than "Game.exe".
#pragma once

#include <QString>

#include <optional>

namespace ostra::update {

// The repaired form of a name: its ANSI bytes read as UTF-8. Nothing when there is nothing to
// repair: a plain ASCII name, a name the code page cannot hold, or one whose ANSI bytes are not
// UTF-8 of the kind a person's name makes (LooksLikeUtf8Text): a name that is right already.
std::optional<QString> RepairedFileName(const QString& name);

// Repairs the names of the plain files in `folder` (not below it) whose version resource is not
// the launcher's, skipping ".exe" files whose name holds `appName` (the launcher itself), and
// renames the program described as the game module to "Game.exe". Renames that fail are left.
void ModifyExeFileName(const QString& folder, const QString& appName);

}  // namespace ostra::update
