#include "appendix/sign_text.h"

#include <QCryptographicHash>
#include <QList>

namespace ostra::appendix {

QByteArray SevenBitAscii(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    // Code points, not code units: a character beyond the BMP is one question mark.
    for (char32_t c : text.toUcs4()) bytes.append(c < 0x80 ? char(c) : '?');
    return bytes;
}

QString SignText(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(SevenBitAscii(text), QCryptographicHash::Md5).toHex());
}

}  // namespace ostra::appendix
