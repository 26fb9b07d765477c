// Album pictures: the payload carried in a bitmap's pixels.
#include <QBuffer>

#include <cstdlib>

#include "fuzz_support.h"
#include "update/bitmap_payload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ostra::fuzz::EnsureApplication();
    const QByteArray picture(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray payload;
    QBuffer out(&payload);
    out.open(QIODevice::WriteOnly);
    const qint64 appended = ostra::update::BitmapToStream(picture, out);
    // What comes out is taken from the pixels: never more than the picture holds.
    if (appended != -1 && (appended < 0 || appended != payload.size() || appended > picture.size()))
        std::abort();
    return 0;
}
