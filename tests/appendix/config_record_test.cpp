// The 2332-byte configuration record: layout, short strings in the ANSI code page, the two
// codec layers of the block.
#include <QtEndian>

#include <gtest/gtest.h>

#include "appendix/config_record.h"
#include "appendix/passphrase_codec.h"

using namespace ostra::appendix;

namespace {

// A record with every field set. Several strings sit at the lengths the layout test reads back
// from their length bytes: 100, 255, 20 and 255 characters.
TLauncherConfig FullRecord() {
    TLauncherConfig r;
    r.sTitle = QString(100, u't');
    r.ServerListURL = QString(255, u'u');
    r.ServerListURL2 = QStringLiteral("http://backup.example/");
    r.ServerListURL3 = QStringLiteral("http://backup3.example/");
    r.nSkinSize = 1234;
    r.nSkinOffset = -5;
    r.sAppName = QString(20, u'a');
    // The only non-ASCII value, checked as code-page bytes in the layout test.
    r.sHomePage = QStringLiteral("天龙");
    r.sConfigAddress = QStringLiteral("cfg");
    r.sGameAddress = QStringLiteral("http://game/");
    r.sSignKey = QStringLiteral("sign");
    r.nGMNum = 3;
    r.nGMChannel = 77;
    r.sPlatform = QStringLiteral("pc");
    r.sCpGameId = QStringLiteral("cp");
    r.sSubject = QStringLiteral("subj");
    r.sGameId = QStringLiteral("g");
    r.sAgentId = QStringLiteral("ag");
    r.sPlaceId = QStringLiteral("pl");
    r.sPromoteId = QStringLiteral("pr");
    r.sSdkAppId = QString(255, u'i');
    r.sSdkAppKey = QStringLiteral("key");
    r.sSdkChannel = QStringLiteral("chan");
    return r;
}

}  // namespace

// Each string is a length byte followed by its bytes at a fixed offset; integers are four bytes
// little-endian. The offsets read here are those of the length bytes.
TEST(ConfigRecord, LayoutAtTheDocumentedOffsets) {
    const QByteArray bytes = EncodeConfigRecord(FullRecord());
    ASSERT_EQ(bytes.size(), kConfigRecordSize);
    EXPECT_EQ(bytes.left(101), QByteArray(101, '\0'));  // reserved, never written
    EXPECT_EQ(uchar(bytes[101]), 100);
    EXPECT_EQ(uchar(bytes[202]), 255);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 972), 1234);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 976), -5);
    EXPECT_EQ(uchar(bytes[980]), 20);
    // Two Chinese characters are four GBK bytes.
    EXPECT_EQ(uchar(bytes[1001]), 4);
    EXPECT_EQ(bytes.mid(1002, 4), QByteArray::fromHex("ccecc1fa"));
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 1408), 3);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 1412), 77);
    // sPlatform: length byte 2 and then its two bytes.
    EXPECT_EQ(bytes.mid(1416, 3), QByteArray("\x02pc"));
    EXPECT_EQ(uchar(bytes[1563]), 255);
    EXPECT_EQ(bytes.mid(2075, 5), QByteArray("\x04"
                                             "chan"));
    // The last byte of the record is left zero.
    EXPECT_EQ(bytes[2331], '\0');
}

TEST(ConfigRecord, FullLengthStringsRoundTrip) {
    const TLauncherConfig r = FullRecord();
    EXPECT_EQ(DecodeConfigRecord(EncodeConfigRecord(r)), r);
    EXPECT_TRUE(ConfigRecordProblems(r).isEmpty());
}

// Problems come out in field order, not in the order the fields were set.
TEST(ConfigRecord, ProblemsNameTheField) {
    TLauncherConfig r;
    r.sAppName = QString(21, u'a');
    // Eleven two-byte characters overflow the field even though the character count is small.
    r.sPlatform = QString(11, u'中');  // 22 GBK bytes in a 20-byte field
    r.sTitle = QStringLiteral("emoji \U0001F600");
    const QStringList problems = ConfigRecordProblems(r);
    ASSERT_EQ(problems.size(), 3);
    EXPECT_TRUE(problems[0].startsWith(QStringLiteral("sTitle:")));
    EXPECT_TRUE(problems[1].startsWith(QStringLiteral("sAppName:")));
    EXPECT_TRUE(problems[2].startsWith(QStringLiteral("sPlatform:")));
}

// A length byte of 200 in a 20-byte field yields 20 characters and does not read into the next
// field. Empty input decodes to a default record.
TEST(ConfigRecord, LengthByteAboveCapacityStaysInsideTheField) {
    QByteArray bytes = EncodeConfigRecord(FullRecord());
    bytes[980] = char(200);  // sAppName holds 20
    const TLauncherConfig r = DecodeConfigRecord(bytes);
    EXPECT_EQ(r.sAppName.size(), 20);
    EXPECT_EQ(DecodeConfigRecord(QByteArray()), TLauncherConfig());
}

// The block is the record enciphered twice. The outer layer is undone first, and each layer here
// adds eight bytes, 2332 to 2340.
TEST(ConfigRecord, BlockIsTwoCodecLayers) {
    const TLauncherConfig r = FullRecord();
    const QByteArray block = EncodeConfigBlock(r);
    ASSERT_EQ(block.size(), kConfigBlockSize);
    const QByteArray inner =
        DecryptBytesWithPass(block, QStringLiteral("A17F02E9-6D3B-4C8A-9E21-7B5D40C3F618"));
    ASSERT_EQ(inner.size(), 2340);
    const QByteArray record =
        DecryptBytesWithPass(inner, QStringLiteral("C5E2A9D0-3F64-4B7E-8D13-92A6E5F0B7C4"));
    ASSERT_EQ(record.size(), 2332);
    EXPECT_EQ(DecodeConfigRecord(record), r);
    EXPECT_EQ(DecodeConfigBlock(block), r);
}
