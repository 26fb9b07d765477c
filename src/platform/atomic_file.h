// Writing a whole file so that a reader finds the old file or the new one, never a part: the
// bytes go to a temporary file in the same folder, which takes the file's place only when every
// byte is on disk. A full disk or a folder that cannot take the file leave the old one as it was.
// A link at the file's place is replaced, never followed: a game folder comes from archives, and
// a link planted there must not make the launcher write its own files anywhere else.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace ostra::platform {

enum class FileAccess {
    Default,    // as the file had them; a new file 0666 less the umask
    OwnerOnly,  // 0600, whatever the file had before: private settings and caches
};

// The process's file-creation mask: what a new file's permission bits lose.
mode_t ProcessUmask();

// False, with "cannot write PATH: REASON" in `error`, when the file could not be replaced.
// `mode`: the permission bits of the file written; -1 keeps those of the regular file that was
// there, or gives a new file 0666 less the process's umask.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                         int mode = -1);
// The same with the permission bits said by name.
inline bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error,
                                FileAccess access) {
    return WriteFileAtomically(path, bytes, error, access == FileAccess::OwnerOnly ? 0600 : -1);
}

}  // namespace ostra::platform
