#include "update/file_digest.h"

#include <QCryptographicHash>
#include <QFile>

namespace ostra::update {

std::optional<QString> FileMd5Hex(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

bool FileMatchesDigest(const QString& path, const QString& expected) {
    const std::optional<QString> digest = FileMd5Hex(path);
    return digest && digest->compare(expected.trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace ostra::update
