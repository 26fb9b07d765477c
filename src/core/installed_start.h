// The first step of an installed launcher (a package's, under /usr/lib): before any window or
// lock, it hands the process over to the player's copy in the game folder, which it makes or
// renews when needed. The copy is what runs, updates itself and starts the game.
#pragma once

#include <QStringList>

namespace ostra::core {

// Set for the copy that an installed launcher hands over to; the copy takes it away at once, so
// it is never handed over twice and the game client never sees it.
inline constexpr char kHandedOverVariable[] = "OSTRA_HANDED_OVER";

// Returns when this launcher runs where it is: it is not installed, it is the copy handed over
// to, or no copy could be made (the reason goes to the trace). Otherwise the copy takes this
// process's place and this function does not return. `arguments` follow the program's name.
void HandOverToPlayerCopy(const QStringList& arguments);

}  // namespace ostra::core
