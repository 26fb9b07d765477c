/*
 * Builds a launcher file by appending the parts after the program image and ending with four
 * little-endian 32-bit values, and recovers the image from such a file by reading those values
 * back.
 */
#include "appendix/appendix_writer.h"

#include <QtEndian>

#include "appendix/exe_appendix.h"

namespace ostra::appendix {
namespace {

void AppendInt32(QByteArray& out, qint32 value) {
    char bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    out.append(bytes, 4);
}

}  // namespace

QByteArray ComposeLauncher(LauncherParts parts) {
    // The skin starts right after the image and operator block: a 1000-byte image with a 200-byte
    // block puts it at 1200.
    parts.record.nSkinOffset = qint32(parts.image.size() + parts.operatorBlock.size());
    parts.record.nSkinSize = qint32(parts.skinData.size());
    QByteArray out = parts.image;
    out += parts.operatorBlock;
    out += parts.skinData;
    out += EncodeConfigBlock(parts.record);
    out += parts.kit32;
    out += parts.kit64;
    AppendInt32(out, qint32(parts.image.size()));
    AppendInt32(out, qint32(parts.kit32.size()));
    AppendInt32(out, qint32(parts.kit64.size()));
    AppendInt32(out, kTrailerMarker);
    return out;
}

QByteArray StripAppendix(const QByteArray& file) {
    if (file.size() < kTrailerSize + kConfigBlockSize)
        return file;
    const char* trailer = file.constData() + file.size() - kTrailerSize;
    const qint32 d0 = qFromLittleEndian<qint32>(trailer);
    const qint32 d1 = qFromLittleEndian<qint32>(trailer + 4);
    const qint32 d2 = qFromLittleEndian<qint32>(trailer + 8);
    const qint32 d3 = qFromLittleEndian<qint32>(trailer + 12);
    // Config block, both kits and the trailer; the operator block and skin data lie between and
    // are not in this sum, so the test only requires the file to be at least this long past D0.
    const qint64 appended = qint64(kConfigBlockSize) + d1 + d2 + kTrailerSize;
    if (d3 != kTrailerMarker || d0 <= 0 || d1 < 0 || d2 < 0 || d0 + appended > file.size())
        return file;
    return file.left(d0);
}

}  // namespace ostra::appendix
