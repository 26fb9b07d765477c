// Files carried in the pixels of 24-bit bitmaps, as the album source delivers them: the pixel
// bytes from the top scan line down hold a 32-bit little-endian length, two unused bytes and
// then the payload, row after row, never in the rows' padding.
#pragma once

#include <QByteArray>
#include <QIODevice>

namespace ostra::update {

// Appends the payload of the bitmap file `picture` to `out`: at most the recorded length, and
// never more than the pixels hold. Returns the bytes appended, or -1 when the picture is not
// an uncompressed 24-bit bitmap or cannot be read.
qint64 BitmapToStream(const QByteArray& picture, QIODevice& out);

}  // namespace ostra::update
