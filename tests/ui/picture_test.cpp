// Pictures of the skin's graphic data: each format loads, sizes before the graphic are skipped,
// animated GIFs are recognised, and damaged data is refused with a reason.
#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include "ui/controls/labels.h"
#include "ui/controls/picture.h"

using namespace ostra;

namespace {

// Saves a 3 by 2 opaque picture in the given format, so every case can check the same size.
QByteArray Encode(const char* format) {
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Two frames, so the loader has to report the data as animated. The expected size is 1 by 1.
QByteArray TwoFrameGif() {
    const QByteArray frame0 = QByteArray::fromHex(
        "21F904000A000000"
        "2C000000000100010000"
        "0202440100");
    const QByteArray frame1 = QByteArray::fromHex(
        "21F904000A000000"
        "2C000000000100010000"
        "02024C0100");
    return QByteArray("GIF89a") + QByteArray::fromHex("01000100800000FFFFFF000000") +
           QByteArray::fromHex("21FF0B") + "NETSCAPE2.0" + QByteArray::fromHex("0301000000") +
           frame0 + frame1 + QByteArray::fromHex("3B");
}

// Builds picture data by hand: one length byte, the class name, then the graphic. For "TPngImage"
// that is byte 9 followed by the nine letters. The writer's side must give back the same bytes.
QByteArray Data(const QByteArray& className, const QByteArray& graphic) {
    return char(className.size()) + className + graphic;
}

}  // namespace

TEST(PictureTest, EveryFormatLoads) {
    const QByteArray png = Encode("PNG"), bmp = Encode("BMP"), jpeg = Encode("JPEG");
    // BMP and JPEG graphics carry a 4-byte little-endian length before the file, low byte first.
    // For example, 0x0102 gives 02 01 00 00. PNG and GIF go in without it.
    auto withSize = [](const QByteArray& file) -> QByteArray {
        QByteArray out(4, 0);
        const quint32 n = quint32(file.size());
        for (int i = 0; i < 4; ++i) out[i] = char((n >> (8 * i)) & 0xFF);
        return out + file;
    };
    struct Case {
        QByteArray data;
        QByteArray format;
        QSize size;
    } cases[] = {
        {Data("TPngImage", png), "png", {3, 2}},
        {Data("TBitmap", withSize(bmp)), "bmp", {3, 2}},
        {Data("TJPEGImage", withSize(jpeg)), "jpeg", {3, 2}},
        {Data("TGIFImage", TwoFrameGif()), "gif", {1, 1}},
    };
    for (const Case& c : cases) {
        QString error;
        auto picture = ui::PictureFromData(c.data, &error);
        ASSERT_TRUE(picture) << c.format.constData() << ": " << error.toStdString();
        EXPECT_EQ(picture->format, c.format);
        EXPECT_EQ(picture->image.size(), c.size);
        // Only the two-frame GIF counts as animated; a still PNG, BMP or JPEG does not.
        EXPECT_EQ(picture->animated, c.format == "gif");
    }
    // The writer's side gives the same data back.
    EXPECT_EQ(ui::PictureDataOfFile(png).value(), Data("TPngImage", png));
}

TEST(PictureTest, EmptyAndDamagedData) {
    // No data at all is not an error: it gives an empty picture, as for an image with no
    // Picture.Data.
    auto empty = ui::PictureFromData({});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->IsEmpty());
    const QByteArray cases[] = {
        QByteArray("\x09TPngIm", 7),                          // name runs past the end
        Data("TMetafile", "\x01\x00\x09\x00 not a picture"),  // a format that does not load
        Data("TPngImage", Encode("PNG").left(40)),            // cut short
    };
    for (const QByteArray& data : cases) {
        QString error;
        EXPECT_FALSE(ui::PictureFromData(data, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

// Applying the property only loads the GIF. Animation starts with SkinLoaded, once the whole skin
// is in place.
TEST(PictureTest, AnimatedGifAnimatesInAnImage) {
    ui::TuImage image;
    image.resize(10, 10);
    ui::FormValue data;
    data.tag = ui::ValueTag::vaBinary;
    data.bytes = Data("TGIFImage", TwoFrameGif());
    ASSERT_TRUE(image.ApplySkinProperty("Picture.Data", data));
    EXPECT_FALSE(image.Animating());
    image.SkinLoaded();
    EXPECT_TRUE(image.Animating());
}
