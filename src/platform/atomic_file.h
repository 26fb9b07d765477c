// Writing a whole file so that a reader finds the old file or the new one, never a part: the
// bytes go to a temporary file in the same folder, which takes the file's place only when every
// byte is on disk. A full disk or a folder that cannot take the file leave the old one as it was.
#pragma once

#include <QByteArray>
#include <QString>

namespace ostra::platform {

enum class FileAccess {
    Default,    // a new file gets the usual permissions (0666 less the umask)
    OwnerOnly,  // 0600, whatever the file had before: private settings and caches
};

// False, with "cannot write PATH: REASON" in `error`, when the file could not be replaced.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                         FileAccess access = FileAccess::Default);

}  // namespace ostra::platform
