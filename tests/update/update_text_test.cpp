// The pieces the update tools read outside pages and pictures with, and the target paths of
// update items.
#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

#include "catalogue/server_items.h"
#include "update/bitmap_payload.h"
#include "update/download_support.h"
#include "update/page_text.h"
#include "update/update_tool.h"

using namespace ostra::update;
using ostra::test::Bitmap;
using ostra::test::PayloadPixels;

namespace {

// Decodes the payload of `bitmap` into an in-memory buffer and returns those bytes. EXPECT_GE
// fails the calling test when BitmapToStream returns -1, but whatever was written is still
// returned.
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
    // Both forms of the bitmap, with and without the final flag, must yield the same 17 bytes.
    EXPECT_EQ(Payload(Bitmap(3, 3, PayloadPixels(17, payload))), payload);
    EXPECT_EQ(Payload(Bitmap(3, 3, PayloadPixels(17, payload), true)), payload);
    // A length larger than the pixels: only what is there.
    EXPECT_EQ(Payload(Bitmap(3, 2, PayloadPixels(1000, payload))), payload.left(12));
    // A declared length shorter than the pixels cuts the payload: 4 gives "abcd".
    EXPECT_EQ(Payload(Bitmap(3, 3, PayloadPixels(4, payload))), "abcd");

    // One buffer is shared by every refused input below, so the final isEmpty check proves that
    // none of them wrote a byte before returning -1.
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QByteArray thirtyTwo = Bitmap(3, 3, PayloadPixels(17, payload));
    // Offset 28 is the BMP bits-per-pixel field. Setting it to 32 must make the decoder refuse the
    // image.
    qToLittleEndian<quint16>(32, thirtyTwo.data() + 28);
    EXPECT_EQ(BitmapToStream(thirtyTwo, buffer), -1);
    EXPECT_EQ(BitmapToStream(Bitmap(3, 3, {}).left(60), buffer), -1);  // cut short
    EXPECT_EQ(BitmapToStream("BM", buffer), -1);
    // Dimensions whose product overflows are refused, not multiplied.
    QByteArray huge = Bitmap(3, 3, PayloadPixels(17, payload));
    // Offsets 18 and 22 are the BMP width and height. 0x7fffffff times 0x7fffffff does not fit in
    // 32 bits, so the size must be refused before it is computed.
    qToLittleEndian<qint32>(0x7fffffff, huge.data() + 18);
    qToLittleEndian<qint32>(0x7fffffff, huge.data() + 22);
    EXPECT_EQ(BitmapToStream(huge, buffer), -1);
    EXPECT_TRUE(out.isEmpty());
}

TEST(PageText, ValuesBetweenMarkers) {
    const QString page = "a surl : 'S1', nid : 'N1', x";
    // GetBetween takes the text after the first start marker up to the next end marker. It gives
    // an empty string when either marker is absent.
    EXPECT_EQ(GetBetween(page, "surl : '", "',"), "S1");
    EXPECT_EQ(GetBetween(page, "nid : '", "',"), "N1");
    EXPECT_EQ(GetBetween(page, "missing", "',"), "");
    EXPECT_EQ(GetBetween(page, "nid : '", "never"), "");

    const QString list = R"({"n":"b"},{"n":"a"},{"n":"c)";
    qsizetype position = 0;
    QStringList found;
    while (auto value = CutBetween(list, position, "\"n\":\"", "\"")) found << *value;
    EXPECT_EQ(found, (QStringList{"b", "a"}));
    // A failed search leaves `position` where the last success put it: just after the closing
    // quote of "a".
    EXPECT_EQ(position, list.indexOf("},{\"n\":\"c"));
}

TEST(UpdateTool, TargetPathsStayBelowTheHomeFolder) {
    struct Case {
        const char* path;
        const char* name;
        const char* fullName;  // empty: refused
    };
    // Backslashes become slashes, and a leading ".\" and doubled separators collapse. "$" maps
    // into the resource folder, whose trailing backslash is dropped. Anything leaving /L, a drive
    // letter or an empty name must throw.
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
        // A fresh tool per case. Home and resource paths are set before FullName reads them.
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
