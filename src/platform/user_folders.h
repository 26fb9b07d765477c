// The per-user folders for what must outlast a logout: settings under the configuration folder,
// the server-list cache under the cache folder. Both are private (0700 folder, 0600 files); a
// file an older launcher left in the temporary folder is moved over once.
#pragma once

#include <QString>

namespace ostra::platform {

// "$XDG_CONFIG_HOME/ostra/" (default "~/.config/ostra/"), created 0700 when missing. Always
// ends with '/'.
QString ConfigFolder();
// "$XDG_CACHE_HOME/ostra/" (default "~/.cache/ostra/"), created 0700 when missing.
QString CacheFolder();

// Moves `oldPath` to `newPath` when the new file does not exist yet and the old one does; the
// moved file is made 0600. A file already at the new place wins: the old one is left alone.
// False, with the reason in `error`, when a file was there to move and could not be moved.
bool MoveLeftOverFile(const QString& oldPath, const QString& newPath, QString* error = nullptr);

}  // namespace ostra::platform
