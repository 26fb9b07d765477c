// The pieces the update tools read outside pages and pictures with, and the target paths of
// update items.
#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

#include "catalogue/server_items.h"
#include "update/bitmap_payload.h"
#include "update/page_text.h"
#include "update/update_tool.h"

using namespace ostra::update;

namespace {

// A 24-bit bitmap of `width` x `rows` whose pixel bytes, from the top scan line down and without
// the row padding, are `pixels` (zero-filled); stored bottom-up unless `topDown`.
QByteArray Bitmap(int width, int rows, const QByteArray& pixels, bool topDown = false) {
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
        const int stored = topDown ? row : rows - 1 - row;
        for (int i = 0; i < width * 3 && row * width * 3 + i < pixels.size(); ++i)
            file[54 + stored * stride + i] = pixels[row * width * 3 + i];
        for (int pad = width * 3; pad < stride; ++pad) file[54 + stored * stride + pad] = 'P';
    }
    return file;
}

QByteArray PayloadPixels(quint32 length, const QByteArray& payload) {
    QByteArray pixels(6, '\0');
    qToLittleEndian(length, pixels.data());
    pixels[4] = 'x';
    pixels[5] = 'y';
    return pixels + payload;
}

QByteArray Payload(const QByteArray& bitmap) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_GE(BitmapToStream(bitmap, buffer), 0);
    return out;
}

}  // namespace

TEST(BitmapPayload, RowsFromTheTopWithoutPadding) {
    // Width 3: 9 bytes a row, padded to 12; the first row holds 3 payload bytes.
    const QByteArray payload = "abcdefghijklmnopq";  // 17 bytes
    EXPECT_EQ(Payload(Bitmap(3, 3, PayloadPixels(17, payload))), payload);
    EXPECT_EQ(Payload(Bitmap(3, 3, PayloadPixels(17, payload), true)), payload);
    // A length larger than the pixels: only what is there.
    EXPECT_EQ(Payload(Bitmap(3, 2, PayloadPixels(1000, payload))), payload.left(12));
    EXPECT_EQ(Payload(Bitmap(3, 3, PayloadPixels(4, payload))), "abcd");

    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QByteArray thirtyTwo = Bitmap(3, 3, PayloadPixels(17, payload));
    qToLittleEndian<quint16>(32, thirtyTwo.data() + 28);
    EXPECT_EQ(BitmapToStream(thirtyTwo, buffer), -1);
    EXPECT_EQ(BitmapToStream(Bitmap(3, 3, {}).left(60), buffer), -1);  // cut short
    EXPECT_EQ(BitmapToStream("BM", buffer), -1);
    EXPECT_TRUE(out.isEmpty());
}

TEST(PageText, ValuesBetweenMarkers) {
    const QString page = "a surl : 'S1', nid : 'N1', x";
    EXPECT_EQ(GetBetween(page, "surl : '", "',"), "S1");
    EXPECT_EQ(GetBetween(page, "nid : '", "',"), "N1");
    EXPECT_EQ(GetBetween(page, "missing", "',"), "");
    EXPECT_EQ(GetBetween(page, "nid : '", "never"), "");

    const QString list = R"({"n":"b"},{"n":"a"},{"n":"c)";
    qsizetype position = 0;
    QStringList found;
    while (auto value = CutBetween(list, position, "\"n\":\"", "\"")) found << *value;
    EXPECT_EQ(found, (QStringList{"b", "a"}));
    EXPECT_EQ(position, list.indexOf("},{\"n\":\"c"));
}

TEST(UpdateTool, TargetPathsStayBelowTheHomeFolder) {
    struct Case {
        const char* path;
        const char* name;
        const char* fullName;  // empty: refused
    };
    const Case cases[] = {
        {"", "a.dat", "/L/a.dat"},
        {"data", "a.dat", "/L/data/a.dat"},
        {".\\data", "a.dat", "/L/data/a.dat"},
        {"\\data\\\\maps\\", "a.dat", "/L/data/maps/a.dat"},
        {"$maps", "a.dat", "/L/OstraResource/maps/a.dat"},
        {"$", "a.dat", "/L/OstraResource/a.dat"},
        {"data", "sub\\a.dat", "/L/data/sub/a.dat"},
        {"..\\outside", "a.dat", ""},
        {"data", "..\\..\\a.dat", ""},
        {"C:\\Windows", "a.dat", ""},
        {"data", "", ""},
    };
    for (const Case& c : cases) {
        ostra::catalogue::TUpdateItem item;
        item.FPath = c.path;
        item.FFileName = c.name;
        TFtpUpdateTool tool(item, {});
        tool.SetHomePath("/L");
        tool.SetResourcePath("OstraResource\\");
        if (*c.fullName) {
            EXPECT_EQ(tool.FullName(), c.fullName) << c.path << " " << c.name;
        } else {
            EXPECT_THROW(tool.FullName(), std::runtime_error) << c.path << " " << c.name;
        }
    }
}
