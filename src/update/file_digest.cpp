/*
 * Compares update files against catalogue digests. FileMd5Hex streams a file through Qt's MD5 into
 * upper-case hex, and FileMatchesDigest compares that with the expected value, ignoring letter
 * case and surrounding spaces. FileMatchesSha256 checks the size and then the SHA-256.
 */
#include "update/file_digest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include "platform/sha256.h"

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

bool FileMatchesSha256(const QString& path, const FileDigest& digest) {
    // Checking the size first avoids hashing a file of the wrong length.
    if (QFileInfo(path).size() != digest.size)
        return false;
    const std::optional<QByteArray> sha = platform::FileSha256(path);
    // toHex gives lower-case digits and the comparison is exact, so the listed SHA-256 must be
    // lower-case to match.
    return sha && QString::fromLatin1(sha->toHex()) == digest.sha256;
}

}  // namespace ostra::update
