// Album pictures for the tests and the fuzz seeds: 24-bit bitmaps whose pixels carry a payload
// the way the album source delivers files.
#pragma once

#include <QByteArray>

namespace ostra::test {

// A 24-bit bitmap of `width` x `rows` whose pixel bytes, from the top scan line down and without
// the row padding, are `pixels` (zero-filled after them); stored bottom-up unless `topDown`.
QByteArray Bitmap(int width, int rows, const QByteArray& pixels, bool topDown = false);
// The pixel bytes of an album picture: the length, two unused bytes, the payload.
QByteArray PayloadPixels(quint32 length, const QByteArray& payload);

}  // namespace ostra::test
