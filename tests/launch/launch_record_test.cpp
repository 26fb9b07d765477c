// The 764-byte launch record: every field at its offset, the cuts of the short strings, the
// Base64 text of the command line and its decoding.
#include <QtEndian>

#include <gtest/gtest.h>

#include "appendix/passphrase_codec.h"
#include "launch/launch_record.h"
#include "platform/ansi_text.h"

using namespace ostra;
using namespace ostra::launch;

namespace {

// The three sources that MakeLaunchRecord combines into one record.
struct Inputs {
    state::TSelectionState selection;
    state::TSettingsState settings;
    catalogue::TServerInfo info;
};

Inputs SampleInputs() {
    Inputs in;
    in.selection.g_sServerName = QStringLiteral("一区 Dawn");
    in.selection.g_sServerIP = QStringLiteral("10.1.2.3");
    in.selection.g_sServerKey = QByteArray("k\xE9y-bytes");
    in.selection.g_nServerPort = 7000;
    in.selection.g_nServerId = 12;
    in.settings.g_boFullScreen = true;
    in.settings.g_boWaitVBlank = false;
    in.settings.g_boDo3D = true;
    in.settings.g_nScreenWidth = 1280;
    in.settings.g_nScreenHeight = -720;
    in.info.FEnabledMini = true;
    in.info.FResFolder = QStringLiteral("Res\\Ostra");
    in.info.FClientType = 3;
    in.info.FAutoClientType = true;
    in.info.FAssistantKind = 200;
    return in;
}

TLaunchRecord SampleRecord() {
    const Inputs in = SampleInputs();
    return MakeLaunchRecord(in.selection, in.settings, in.info);
}

// Reads a string stored as a length byte followed by its bytes. The cast keeps lengths above 127
// from turning negative.
QByteArray ShortString(const QByteArray& bytes, int at) {
    return bytes.mid(at + 1, static_cast<unsigned char>(bytes[at]));
}

}  // namespace

TEST(LaunchRecord, EveryFieldAtItsOffsetAndNothingElse) {
    const QByteArray b = EncodeLaunchRecord(SampleRecord());
    ASSERT_EQ(b.size(), 764);
    EXPECT_EQ(ShortString(b, 0), platform::ToAnsi(QStringLiteral("一区 Dawn")));
    EXPECT_EQ(ShortString(b, 31), "10.1.2.3");
    EXPECT_EQ(ShortString(b, 62), QByteArray("k\xE9y-bytes"));
    EXPECT_EQ(b.mid(196, 2), QByteArray("\x01\x42", 2));
    // The resource folder gains a trailing backslash, so "Res\\Ostra" becomes 10 bytes.
    EXPECT_EQ(ShortString(b, 297), "Res\\Ostra\\");
    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData() + 348), 7000);
    EXPECT_EQ(b.mid(352, 4), QByteArray("\x01\x00\x01\x01", 4));
    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData() + 356), 1280);
    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData() + 360), -720);
    EXPECT_EQ(b[364], 0);
    EXPECT_EQ(b[372], 3);
    EXPECT_EQ(b[374], 1);
    // DecodeLaunchRecord requires this constant byte. The "constant byte changed" case sets it to
    // 0 and is refused.
    EXPECT_EQ(b[375], 9);
    EXPECT_EQ(b[376], 0);
    EXPECT_EQ(static_cast<unsigned char>(b[632]), 200);
    EXPECT_EQ(b[634], 0) << "the reserved text is empty";

    // Every byte outside the written fields stays zero.
    const struct {
        int at, size;
    } written[] = {{0, 1 + 9}, {31, 1 + 8}, {62, 1 + 9}, {196, 2}, {297, 1 + 10}, {348, 4},
                   {352, 4},   {356, 8},    {372, 1},    {374, 2}, {632, 1}};
    QByteArray rest = b;
    for (const auto& w : written) rest.replace(w.at, w.size, QByteArray(w.size, '\0'));
    EXPECT_EQ(rest, QByteArray(764, '\0'));
}

TEST(LaunchRecord, ShortStringsAreCutToTheirCapacityInBytes) {
    const QString longName = QString(16, QChar(0x670D));  // 16 characters, 32 ANSI bytes
    const struct {
        const char* what;
        QString name;
        QByteArray key;
        QString resFolder;
        int at;
        QByteArray expected;
    } cases[] = {
        {"name of 32 bytes", longName, "k", "r", 0, platform::ToAnsi(longName).left(30)},
        {"key of 120 bytes", "n", QByteArray(120, 'K'), "r", 62, QByteArray(100, 'K')},
        {"key of exactly 100 bytes", "n", QByteArray(100, 'K'), "r", 62, QByteArray(100, 'K')},
        {"resource folder of 50 loses its backslash", "n", "k", QString(50, u'R'), 297,
         QByteArray(50, 'R')},
        {"resource folder of 49 keeps it", "n", "k", QString(49, u'R'), 297,
         QByteArray(49, 'R') + '\\'},
        {"resource folder ending in a backslash gets none more", "n", "k", "Res\\", 297, "Res\\"},
        {"empty resource folder", "n", "k", "", 297, "\\"},
    };
    for (const auto& c : cases) {
        Inputs in = SampleInputs();
        in.selection.g_sServerName = c.name;
        in.selection.g_sServerKey = c.key;
        in.info.FResFolder = c.resFolder;
        const QByteArray b =
            EncodeLaunchRecord(MakeLaunchRecord(in.selection, in.settings, in.info));
        EXPECT_EQ(ShortString(b, c.at), c.expected) << c.what;
    }
    Inputs in = SampleInputs();
    in.selection.g_sServerName = longName;
    const std::optional<TLaunchRecord> back = DecodeLaunchRecordBytes(
        EncodeLaunchRecord(MakeLaunchRecord(in.selection, in.settings, in.info)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sServerName, longName.left(15));
}

TEST(LaunchRecord, TextOfTheCommandLineDecodesBack) {
    const TLaunchRecord record = SampleRecord();
    // Each encryption uses a new IV, so two texts of one record differ, yet both decode to it.
    const QString text = EncryptedLaunchRecordText(record);
    EXPECT_EQ(text.size(), kLaunchRecordTextLength);
    EXPECT_TRUE(text.endsWith(QStringLiteral("==")));
    EXPECT_NE(text, EncryptedLaunchRecordText(record)) << "a fresh IV each time";
    QString error;
    const std::optional<TLaunchRecord> back = DecodeLaunchRecord(text, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(*back, record);
    // Decrypting with the launch passphrase gives back exactly the 764 encoded bytes.
    EXPECT_EQ(appendix::DecryptBytesWithPass(QByteArray::fromBase64(text.toLatin1()),
                                             appendix::LaunchPassphrase()),
              EncodeLaunchRecord(record));

    // The directory, which carries its own trailing separator, is joined directly to the
    // executable name. One blank and the record text follow.
    EXPECT_EQ(
        LaunchCommandLine(QStringLiteral("C:\\Games\\Ostra\\"), QStringLiteral("Game.exe"), text),
        QStringLiteral("C:\\Games\\Ostra\\Game.exe ") + text);
}

TEST(LaunchRecord, TextsThatAreNotARecordAreRefused) {
    TLaunchRecord wrongConstant = SampleRecord();
    wrongConstant.btByte375 = 0;
    const QByteArray bytes = EncodeLaunchRecord(SampleRecord());
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"empty", ""},
        {"not Base64", QStringLiteral("not*base64")},
        {"another passphrase",
         appendix::EncryptBufferWithPass(bytes, QStringLiteral("another passphrase"))},
        {"one byte short", appendix::EncryptLaunchRecord(bytes.left(763))},
        {"constant byte changed", EncryptedLaunchRecordText(wrongConstant)},
    };
    // Every bad text must decode to nothing and leave a non-empty error message.
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(DecodeLaunchRecord(c.text, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    // A byte-level record must be exactly 764 bytes, so one extra byte is refused.
    EXPECT_FALSE(DecodeLaunchRecordBytes(bytes + '\0'));
}
