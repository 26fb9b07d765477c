/*
 * Builds 24-bit bitmap files in memory after a 54-byte header, and the pixel bytes that carry an
 * album payload.
 */
#include "support/bitmap_builder.h"

#include <QtEndian>

namespace ostra::test {

QByteArray Bitmap(int width, int rows, const QByteArray& pixels, bool topDown) {
    // Each row is rounded up to whole 32-bit words: width 5 gives 15 pixel bytes and a stride of
    // 16.
    const int stride = (width * 3 + 3) & ~3;
    QByteArray file(54 + stride * rows, '\0');
    file[0] = 'B';
    file[1] = 'M';
    auto put32 = [&](int at, qint32 v) { qToLittleEndian(v, file.data() + at); };
    put32(2, file.size());
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, topDown ? -rows : rows);
    qToLittleEndian<quint16>(1, file.data() + 26);
    qToLittleEndian<quint16>(24, file.data() + 28);
    for (int row = 0; row < rows; ++row) {
        // A bottom-up file stores the top scan line last.
        const int stored = topDown ? row : rows - 1 - row;
        for (int i = 0; i < width * 3 && row * width * 3 + i < pixels.size(); ++i)
            file[54 + stored * stride + i] = pixels[row * width * 3 + i];
        // Row padding is filled with 'P', not zero.
        for (int pad = width * 3; pad < stride; ++pad) file[54 + stored * stride + pad] = 'P';
    }
    return file;
}

QByteArray PayloadPixels(quint32 length, const QByteArray& payload) {
    QByteArray pixels(6, '\0');
    // The length is written as given, so it may differ from the payload's size.
    qToLittleEndian(length, pixels.data());
    pixels[4] = 'x';
    pixels[5] = 'y';
    return pixels + payload;
}

}  // namespace ostra::test
