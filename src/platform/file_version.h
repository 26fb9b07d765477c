// The file description and file version of a program file, as the launcher reads them to tell
// its own copies and the game client apart: from the version resource of a PE file, or from the
// version note of an ELF file (the launcher itself on Linux).
#pragma once

#include <QString>

#include "platform/version_info.h"

namespace ostra::platform {

// Both texts; empty texts when the file cannot be read, is of neither kind, or lacks them.
// For a PE file they are the FileDescription and FileVersion strings of the table that the
// first translation names.
FileVersionTexts ReadFileDescriptionAndVersion(const QString& path);

inline QString FileDescription(const QString& path) {
    return ReadFileDescriptionAndVersion(path).description;
}
inline QString FileVersion(const QString& path) {
    return ReadFileDescriptionAndVersion(path).version;
}

}  // namespace ostra::platform
