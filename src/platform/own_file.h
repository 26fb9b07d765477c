// Files the launcher writes in folders other people may share (a game folder of a group): it
// never writes through a link planted at the file's place, and it trusts what it finds there
// (a partial download, the note that says where it came from) only when it is its own.
#pragma once

#include <QString>

namespace ostra::platform {

// True when `path` itself (not what a link points at) is a plain file of this user, with one
// name only, that nobody else may write.
bool IsOwnPrivateFile(const QString& path);

// Opens `path` for reading and writing as a file of our own: whatever else stands at the place
// (a link, a file of another user, one with a second name, one others may write) is removed
// first and a fresh file made (0600), and the last part of the path is never followed. With
// `truncate` the file starts empty. Returns the descriptor, or -1 with `error` set.
int OpenOwnFile(const QString& path, bool truncate, QString* error);

}  // namespace ostra::platform
