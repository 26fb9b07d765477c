// The user's temporary folder: per user and private. Scripts, caches and settings go there, so it
// must never be a folder other users can write.
#pragma once

#include <QString>

namespace ostra::platform {

// $TMPDIR when it is ours and private, else the runtime folder, else a 0700 folder of our own
// under /tmp: "ostra-<uid>", or, when someone else has taken that name, one of ours named
// "ostra-<uid>-XXXXXX" (made with mkdtemp when there is none yet). Cleaned and always ending with
// '/'. Empty only when no private folder can be had at all; never the working folder.
QString UserTempFolder();

// The same choice with `base` in place of /tmp, for tests.
QString UserTempFolderIn(const QString& base);

// The per-user runtime folder ($XDG_RUNTIME_DIR) when it is private, else UserTempFolder().
QString RuntimeFolder();

// True when `path` is a folder owned by this user that nobody else can write.
bool IsPrivateFolder(const QString& path);

}  // namespace ostra::platform
