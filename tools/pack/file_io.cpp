/*
 * Reads a file whole, failing with the path and Qt's reason, and writes one through
 * platform::WriteFileAtomically, adding execute permission afterwards when asked.
 */
#include "pack/file_io.h"

#include <QFile>

#include "platform/atomic_file.h"

namespace ostra::pack {

std::optional<QByteArray> ReadWholeFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes, bool executable, QString* error) {
    if (!platform::WriteFileAtomically(path, bytes, error))
        return false;
    // Execute bits go to owner, group and others, added to whatever permissions the written file
    // already has.
    if (executable)
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner |
                                        QFileDevice::ExeGroup | QFileDevice::ExeOther);
    return true;
}

}  // namespace ostra::pack
