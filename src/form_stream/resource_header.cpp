/*
 * Extracts the form stream from a binary form file, which is either the bare stream or one
 * resource entry around it. The header is walked in order: type, name, flags, then a size that
 * must fit the bytes present. The bytes that size covers must again begin with the form signature.
 */
#include "form_stream/resource_header.h"

#include <QtEndian>

#include "form_stream/form_stream_reader.h"

namespace ostra::ui {
namespace {

constexpr char kResourceType[] = "\xFF\x0A\x00";  // an ordinal type: RT_RCDATA (10)

std::optional<QByteArray> Fail(QString* error, const QString& why) {
    if (error)
        *error = why;
    return std::nullopt;
}

}  // namespace

std::optional<QByteArray> FormStreamFromFile(const QByteArray& file, QString* error) {
    // A bare stream is returned as it is, without further checks.
    if (file.startsWith(kFormSignature))
        return file;
    if (!file.startsWith(QByteArrayView(kResourceType, 3)))
        return Fail(error, QStringLiteral("neither a form stream (TPF0) nor a resource file "
                                          "holding one"));
    qsizetype pos = 3;
    // The name is an ordinal (FF and a 16-bit number) or text ending in a zero byte.
    if (pos < file.size() && quint8(file[pos]) == 0xFF) {
        // An ordinal name takes three bytes: the FF and a 16-bit number.
        pos += 3;
    } else {
        const qsizetype end = file.indexOf('\0', pos);
        if (end < 0)
            return Fail(error, QStringLiteral("the resource header's name does not end"));
        pos = end + 1;
    }
    // Two bytes of flags and four of size must follow the name. Example: with an ordinal name the
    // size sits at offsets 8 to 11 and the stream starts at 12.
    if (file.size() - pos < 6)
        return Fail(error, QStringLiteral("the resource header is cut short"));
    pos += 2;  // memory flags
    const quint32 size = qFromLittleEndian<quint32>(file.constData() + pos);
    pos += 4;
    // The comparison is done in 64 bits. Bytes past the stated size are ignored.
    if (size > quint64(file.size() - pos))
        return Fail(error, QStringLiteral("the resource claims %1 bytes but %2 follow the header")
                               .arg(size)
                               .arg(file.size() - pos));
    QByteArray stream = file.mid(pos, qsizetype(size));
    if (!stream.startsWith(kFormSignature))
        return Fail(error, QStringLiteral("the resource does not hold a form stream (TPF0)"));
    return stream;
}

}  // namespace ostra::ui
