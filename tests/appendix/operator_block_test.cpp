// The operator block: written right after the program image, read back by the launcher, and
// harmless to launchers that have none or carry a damaged one.
#include <QFile>
#include <QtEndian>

#include <functional>

#include <gtest/gtest.h>
#include <zlib.h>

#include "appendix/appendix_writer.h"
#include "appendix/exe_appendix.h"
#include "appendix/operator_block.h"
#include "appendix/record_check.h"
#include "appendix/skin_data.h"
#include "support/temp_dir.h"

using namespace ostra::appendix;
using ostra::test::TempDir;

namespace {

// The PNG signature and the start of an IHDR chunk, followed by 40 filler bytes; its first 20
// bytes alone do not pass LooksLikePng.
QByteArray TinyPng() {
    QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0", 29);
    return png + QByteArray(40, '\x01');
}

// Writes a launcher with a 3000-byte image, the operator block, skin data and a 64-bit kit only,
// and returns the file's path.
QString Compose(const TempDir& dir, const OperatorBlock& block) {
    LauncherParts parts;
    parts.image = QByteArray(3000, 'I');
    parts.record.sTitle = QStringLiteral("服");
    parts.operatorBlock = EncodeOperatorBlock(block);
    parts.skinData = EncodeSkinData("TPF0 skin");
    parts.kit64 = QByteArray(70, 'k');
    return dir.write(QStringLiteral("launcher"), ComposeLauncher(parts));
}

}  // namespace

TEST(OperatorBlock, ComposedLauncherCarriesItBesideEverythingElse) {
    TempDir dir;
    const OperatorBlock block{QStringLiteral("https://accounts.example.org"), TinyPng()};
    ExeAppendix file(Compose(dir, block));
    // present means a block was found at its place; an empty error means it also decoded.
    const OperatorBlockRead read = ReadOperatorBlock(file);
    EXPECT_TRUE(read.present);
    EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    EXPECT_EQ(read.block, block);
    // The record, skin and kit are where the launcher looks for them.
    const auto record = file.ReadConfigRecord();
    ASSERT_TRUE(record);
    // The skin starts right after the image and the encoded operator block, so the block sits
    // between them.
    EXPECT_EQ(record->nSkinOffset, 3000 + EncodeOperatorBlock(block).size());
    EXPECT_EQ(DecodeSkinData(*file.ReadSkinData(*record)), QByteArray("TPF0 skin"));
    EXPECT_EQ(file.ReadKitBlock(KitBitness::Kit64), QByteArray(70, 'k'));
    // Stripping gives back exactly the image, so the operator block counts as part of the
    // appendix.
    EXPECT_EQ(StripAppendix(ostra::test::ReadFile(file.path())), QByteArray(3000, 'I'));
    // The block's host wins over the build value passed as fallback.
    EXPECT_EQ(OperatorAccountHost(file.path(), QStringLiteral("http://build")),
              QStringLiteral("https://accounts.example.org"));
}

TEST(OperatorBlock, LaunchersWithoutOneUseTheBuildsValues) {
    TempDir dir;
    // The default block has no content to carry: nothing is found, and no error is reported.
    ExeAppendix file(Compose(dir, {}));
    const OperatorBlockRead read = ReadOperatorBlock(file);
    EXPECT_FALSE(read.present);
    EXPECT_TRUE(read.error.isEmpty());
    EXPECT_EQ(OperatorAccountHost(file.path(), QStringLiteral("http://build")),
              QStringLiteral("http://build"));
    // Not a launcher at all.
    EXPECT_EQ(OperatorAccountHost(dir.write("x", "plain"), QStringLiteral("http://b")),
              QStringLiteral("http://b"));
    EXPECT_EQ(OperatorAccountHost(dir.file("missing"), QStringLiteral("http://b")),
              QStringLiteral("http://b"));
}

// Each case spoils a good encoded block. The marker is still found, so present stays true, and the
// error must name the cause.
TEST(OperatorBlock, DamagedOrForeignBlocksAreNotUsed) {
    const QByteArray good = EncodeOperatorBlock({QStringLiteral("https://a.example"), TinyPng()});
    struct Case {
        const char* name;
        std::function<QByteArray(QByteArray)> spoil;
        const char* says;
    };
    const Case cases[] = {
        {"a flipped payload byte",
         [](QByteArray b) {
             b[b.size() - 3] ^= 1;
             return b;
         },
         "checksum"},
        {"a later version",
         [](QByteArray b) {
             // Offset 8 is the version word, right after the eight-byte marker.
             qToLittleEndian<quint32>(2, b.data() + 8);
             return b;
         },
         "version 2"},
        {"cut short", [](QByteArray b) { return b.left(b.size() - 10); }, "past its end"},
        {"only the marker", [](QByteArray b) { return b.left(10); }, "cut short"},
        {"a huge length",
         [](QByteArray b) {
             // Offset 12 is the payload length, claiming far more than follows.
             qToLittleEndian<quint32>(0xFFFFFFF0u, b.data() + 12);
             return b;
         },
         "past its end"},
    };
    for (const Case& c : cases) {
        const OperatorBlockRead read = DecodeOperatorBlock(c.spoil(good));
        EXPECT_TRUE(read.present) << c.name;
        EXPECT_TRUE(read.error.contains(QLatin1String(c.says)))
            << c.name << ": " << read.error.toStdString();
    }
    // Enciphered skin data at that place is no block.
    EXPECT_FALSE(DecodeOperatorBlock(EncodeSkinData("TPF0")).present);
}

// Builds a block by hand with an unknown entry first. Entries are a tag, a length and the value,
// so the decoder can skip tag 77 by its length and still read tag 1 as the account host.
TEST(OperatorBlock, UnknownEntriesOfALaterLauncherAreSkipped) {
    QByteArray payload;
    auto entry = [&](quint32 tag, const QByteArray& value) {
        char n[4];
        qToLittleEndian<quint32>(tag, n);
        payload.append(n, 4);
        qToLittleEndian<quint32>(quint32(value.size()), n);
        payload.append(n, 4);
        payload += value;
    };
    entry(77, "something new");
    entry(1, "https://later.example");
    // The header as the encoder writes it, around a payload the encoder would not make.
    QByteArray block(kOperatorBlockMarker, 8);
    char n[4];
    for (quint32 word :
         {kOperatorBlockVersion, quint32(payload.size()),
          quint32(crc32(crc32(0L, nullptr, 0), reinterpret_cast<const Bytef*>(payload.constData()),
                        uInt(payload.size())))}) {
        qToLittleEndian<quint32>(word, n);
        block.append(n, 4);
    }
    block += payload;
    const OperatorBlockRead read = DecodeOperatorBlock(block);
    EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    EXPECT_EQ(read.block.accountHost, QStringLiteral("https://later.example"));
}

TEST(OperatorBlock, PngsAreToldApart) {
    EXPECT_TRUE(LooksLikePng(TinyPng()));
    EXPECT_FALSE(LooksLikePng("GIF89a........................................"));
    EXPECT_FALSE(LooksLikePng(TinyPng().left(20)));
}

// RecordRefusals returns one line per refused field, prefixed with the field name and a colon. The
// rows show that local or an empty main list is accepted, while local as a backup list is refused.
TEST(RecordCheck, RefusesWhatTheLauncherCannotUse) {
    struct Case {
        const char* name;
        std::function<void(TLauncherConfig&)> change;
        QString accountHost;
        const char* refused;  // the field named, or empty for a sound record
    };
    const Case cases[] = {
        {"sound", [](TLauncherConfig&) {}, {}, ""},
        {"local mode", [](TLauncherConfig& r) { r.ServerListURL = "local"; }, {}, ""},
        {"empty main list", [](TLauncherConfig& r) { r.ServerListURL.clear(); }, {}, ""},
        {"https everywhere", [](TLauncherConfig& r) { r.sHomePage = "https://home.example/"; },
         "https://acc.example", ""},
        {"empty title", [](TLauncherConfig& r) { r.sTitle = "  "; }, {}, "sTitle"},
        {"typo scheme",
         [](TLauncherConfig& r) { r.ServerListURL = "htp://x/gsl/main/i"; },
         {},
         "ServerListURL"},
        {"local backup",
         [](TLauncherConfig& r) { r.ServerListURL2 = "local"; },
         {},
         "ServerListURL2"},
        {"ftp backup",
         [](TLauncherConfig& r) { r.ServerListURL3 = "ftp://x/l"; },
         {},
         "ServerListURL3"},
        {"home page without scheme",
         [](TLauncherConfig& r) { r.sHomePage = "www.example.org"; },
         {},
         "sHomePage"},
        {"game address",
         [](TLauncherConfig& r) { r.sGameAddress = "file:///etc"; },
         {},
         "sGameAddress"},
        {"config address",
         [](TLauncherConfig& r) { r.sConfigAddress = "http://"; },
         {},
         "sConfigAddress"},
        {"account host", [](TLauncherConfig&) {}, "accounts.example.org", "accountHost"},
        {"application name with a slash",
         [](TLauncherConfig& r) { r.sAppName = "a/b"; },
         {},
         "sAppName"},
        {"broken update key",
         [](TLauncherConfig& r) { r.sUpdateKey = "ed25519:abc"; },
         {},
         "sUpdateKey"},
    };
    // The base record is sound: a title, an http main list and an application name. Each case
    // changes one thing or passes an account host.
    for (const Case& c : cases) {
        TLauncherConfig record;
        record.sTitle = "服";
        record.ServerListURL = "http://list.example/gsl/main/index";
        record.sAppName = "Ostra";
        c.change(record);
        const QStringList refused = RecordRefusals(record, c.accountHost);
        // An empty refused name marks a case that must pass with no refusal.
        if (*c.refused == '\0') {
            EXPECT_TRUE(refused.isEmpty()) << c.name << ": " << refused.join('|').toStdString();
            continue;
        }
        ASSERT_EQ(refused.size(), 1) << c.name << ": " << refused.join('|').toStdString();
        EXPECT_TRUE(refused[0].startsWith(QLatin1String(c.refused) + ':')) << c.name;
    }
}
