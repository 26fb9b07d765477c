/*
 * Converts the 12-byte message header between its record and its packed little-endian bytes, each
 * field written and read at its fixed offset.
 */
#include "link/default_message.h"

#include <QtEndian>

#include <algorithm>

namespace ostra::link {

QByteArray DefaultMessageBytes(const TDefaultMessage& message) {
    QByteArray bytes(kDefaultMessageSize, '\0');
    uchar* p = reinterpret_cast<uchar*>(bytes.data());
    // The field's type sets the width: Recog takes four bytes, so 1 becomes 01 00 00 00, and each
    // 16-bit field takes two.
    qToLittleEndian(message.Recog, p);
    qToLittleEndian(message.Ident, p + 4);
    qToLittleEndian(message.Param, p + 6);
    qToLittleEndian(message.Tag, p + 8);
    qToLittleEndian(message.Series, p + 10);
    return bytes;
}

TDefaultMessage DefaultMessageFromBytes(QByteArrayView bytes) {
    QByteArray record =
        bytes.first(std::min<qsizetype>(bytes.size(), kDefaultMessageSize)).toByteArray();
    // A 6-byte input keeps Recog and Ident, while Param, Tag and Series read as 0; bytes past the
    // twelfth are ignored.
    record.resize(kDefaultMessageSize, '\0');
    const uchar* p = reinterpret_cast<const uchar*>(record.constData());
    return {qFromLittleEndian<std::int32_t>(p), qFromLittleEndian<std::uint16_t>(p + 4),
            qFromLittleEndian<std::uint16_t>(p + 6), qFromLittleEndian<std::uint16_t>(p + 8),
            qFromLittleEndian<std::uint16_t>(p + 10)};
}

}  // namespace ostra::link
