// Reading the appendix of launchers composed here: unsigned, signed (PE images with a
// certificate table after the trailer), without kits, and damaged in every way we can think of.
#include <QFile>
#include <QtEndian>

#include <functional>

#include <gtest/gtest.h>

#include "appendix/appendix_writer.h"
#include "appendix/exe_appendix.h"
#include "appendix/passphrase_codec.h"
#include "ostra/build_config.h"
#include "support/temp_dir.h"

using namespace ostra::appendix;
using ostra::test::TempDir;

namespace {

void PutInt32(QByteArray& bytes, int offset, qint32 value) {
    qToLittleEndian<qint32>(value, bytes.data() + offset);
}

// A PE image laid out like the launcher's: PE header at 256, certificate entry at 408 (PE32).
QByteArray PeImage(bool pe32Plus = false) {
    QByteArray image(4096, '\x90');
    image.replace(0, 2, "MZ");
    PutInt32(image, 0x3C, 256);
    image.replace(256, 4, QByteArray("PE\0\0", 4));
    const int optional = 256 + 24;
    qToLittleEndian<quint16>(pe32Plus ? 0x20B : 0x10B, image.data() + optional);
    const int count = optional + (pe32Plus ? 108 : 92);
    PutInt32(image, count, 16);
    for (int i = 0; i < 16 * 8; ++i) image[count + 4 + i] = '\0';
    return image;
}

int CertificateEntry(bool pe32Plus) {
    return 256 + 24 + (pe32Plus ? 112 : 96) + 32;
}

// Signing as a code-signing tool does it: pad, append the table, point the header at it.
QByteArray Sign(QByteArray launcher, int padding, int certificateSize, bool pe32Plus = false) {
    const qint32 c = qint32(launcher.size() + padding);
    launcher += QByteArray(padding, '\0');
    launcher += QByteArray(certificateSize, '\x30');
    PutInt32(launcher, CertificateEntry(pe32Plus), c);
    PutInt32(launcher, CertificateEntry(pe32Plus) + 4, certificateSize);
    return launcher;
}

TLauncherConfig Record() {
    TLauncherConfig r;
    r.sTitle = QStringLiteral("测试服");
    r.ServerListURL = QStringLiteral("http://127.0.0.1:1/list");
    r.nGMChannel = 5;
    return r;
}

QByteArray Compose(const QByteArray& image, const QByteArray& kit32 = {},
                   const QByteArray& kit64 = {}) {
    return ComposeLauncher({image, Record(), QByteArray("SKINDATA"), kit32, kit64});
}

}  // namespace

TEST(ExeAppendix, UnsignedLauncherWithKits) {
    TempDir dir;
    const QByteArray file = Compose(PeImage(), "KIT32-BYTES", "KIT64");
    ExeAppendix appendix(dir.write("launcher.exe", file));
    EXPECT_EQ(appendix.FindAppendixEnd(), 0);
    const auto trailer = appendix.ReadTrailer();
    ASSERT_TRUE(trailer);
    EXPECT_EQ(trailer->D0, 4096);
    EXPECT_EQ(trailer->D1, 11);
    EXPECT_EQ(trailer->D2, 5);
    EXPECT_EQ(trailer->D3, kTrailerMarker);
    // The configuration block ends 16 + D1 + D2 bytes before the end.
    const QByteArray block = file.mid(file.size() - 16 - 16 - 2348, 2348);
    EXPECT_EQ(DecodeConfigBlock(block).sTitle, Record().sTitle);

    const auto record = appendix.ReadConfigRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->sTitle, Record().sTitle);
    EXPECT_EQ(record->nSkinOffset, 4096);
    EXPECT_EQ(record->nSkinSize, 8);
    EXPECT_EQ(appendix.ReadSkinData(*record), QByteArray("SKINDATA"));
    EXPECT_EQ(appendix.ReadKitBlock(KitBitness::Kit32), QByteArray("KIT32-BYTES"));
    EXPECT_EQ(appendix.ReadKitBlock(KitBitness::Kit64), QByteArray("KIT64"));
}

TEST(ExeAppendix, WithoutKitsTheBlockPrecedesTheTrailer) {
    TempDir dir;
    const QByteArray file = Compose(PeImage());
    EXPECT_EQ(DecodeConfigBlock(file.mid(file.size() - 16 - 2348, 2348)), [] {
        TLauncherConfig r = Record();
        r.nSkinOffset = 4096;
        r.nSkinSize = 8;
        return r;
    }());
    ExeAppendix appendix(dir.write("l", file));
    EXPECT_EQ(appendix.ReadKitBlock(KitBitness::Kit32), QByteArray());
}

TEST(ExeAppendix, SignedLaunchersReadLikeUnsignedOnes) {
    for (bool pe32Plus : {false, true}) {
        for (int padding = 0; padding <= 7; ++padding) {
            TempDir dir;
            const QByteArray unsigned_ = Compose(PeImage(pe32Plus), "K32", "K64");
            ExeAppendix appendix(dir.write("signed.exe", Sign(unsigned_, padding, 1500, pe32Plus)));
            EXPECT_EQ(appendix.FindAppendixEnd(), padding + 1500) << padding;
            const auto record = appendix.ReadConfigRecord();
            ASSERT_TRUE(record);
            EXPECT_EQ(record->sTitle, Record().sTitle);
            EXPECT_EQ(appendix.ReadKitBlock(KitBitness::Kit64), QByteArray("K64"));
        }
    }
}

TEST(ExeAppendix, SignedWithoutTrailerInReachIsReadAsUnsigned) {
    TempDir dir;
    // 120 bytes of padding put the trailer beyond the 100 positions searched.
    QByteArray file = Sign(Compose(PeImage()), 120, 64);
    ExeAppendix appendix(dir.write("far.exe", file));
    EXPECT_EQ(appendix.FindAppendixEnd(), 0);
    EXPECT_FALSE(appendix.ReadConfigRecord());  // the certificate bytes are no trailer
}

TEST(ExeAppendix, ElfFilesHaveNoCertificateTable) {
    TempDir dir;
    QByteArray elf(4096, '\0');
    elf.replace(0, 4,
                "\x7f"
                "ELF");
    // Whatever lies at offset 408 of an ELF file is not a certificate entry.
    PutInt32(elf, 408, 100);
    PutInt32(elf, 412, 50);
    ExeAppendix appendix(dir.write("launcher", Compose(elf)));
    EXPECT_EQ(appendix.FindAppendixEnd(), 0);
    ASSERT_TRUE(appendix.ReadConfigRecord());
    EXPECT_FALSE(PeCertificateTable(elf));
}

TEST(ExeAppendix, KeepsTheValueOnceFound) {
    TempDir dir;
    const QString path = dir.write("s.exe", Sign(Compose(PeImage()), 3, 100));
    ExeAppendix appendix(path);
    EXPECT_EQ(appendix.FindAppendixEnd(), 103);
    dir.write("s.exe", Compose(PeImage()));
    EXPECT_EQ(appendix.FindAppendixEnd(), 103);
}

TEST(ExeAppendix, DamagedFilesFailCleanly) {
    const QByteArray good = Compose(PeImage(), "k32", "k64");
    auto withTrailer = [&](qint32 d1, qint32 d2) {
        QByteArray f = good;
        PutInt32(f, f.size() - 12, d1);
        PutInt32(f, f.size() - 8, d2);
        return f;
    };
    struct Case {
        const char* name;
        QByteArray file;
    };
    // The configuration block replaced by one made from these record bytes.
    auto withRecord = [&](const std::function<void(QByteArray&)>& damage) {
        QByteArray record = EncodeConfigRecord(Record());
        damage(record);
        QByteArray block = EncryptBytesWithPass(
            EncryptBytesWithPass(record, QLatin1String(ostra::build::kPassConfigInner)),
            QLatin1String(ostra::build::kPassConfigOuter));
        QByteArray f = good;
        f.replace(f.size() - 16 - 6 - kConfigBlockSize, kConfigBlockSize, block);
        return f;
    };
    QByteArray noMarker = good;
    PutInt32(noMarker, noMarker.size() - 4, 0);
    QByteArray flipped = good;
    // Every byte of the block changed: the record comes out as noise. (Noise over a few fields
    // only is not always seen: the cipher's initialisation vector is random, and now and then
    // the noise happens to be short texts of the code page that fit their fields.)
    for (int i = 0; i < kConfigBlockSize; ++i)
        flipped[flipped.size() - 16 - 6 - kConfigBlockSize + i] ^= 0x5A;
    const Case cases[] = {
        {"no marker (the bare program)", noMarker},
        {"block damaged in transit", flipped},
        {"empty title", withRecord([](QByteArray& r) { r[101] = 0; })},
        {"title not text of the code page",
         withRecord([](QByteArray& r) { r.replace(101, 3, QByteArray("\x02\x81\x20")); })},
        {"title length past its field", withRecord([](QByteArray& r) { r[101] = char(200); })},
        {"empty", QByteArray()},
        {"shorter than a trailer", QByteArray(10, 'x')},
        {"truncated", good.right(2000)},
        {"negative kit length", withTrailer(-1, 3)},
        {"huge kit length", withTrailer(0x7fffffff, 0x7fffffff)},
        {"kits reach before the file", withTrailer(good.size(), 0)},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ExeAppendix appendix(dir.write("bad", c.file));
        QString error;
        EXPECT_FALSE(appendix.ReadConfigRecord(&error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    TempDir dir;
    ExeAppendix missing(dir.file("does-not-exist"));
    EXPECT_FALSE(missing.ReadConfigRecord());
    // A record whose skin lies outside the file.
    ExeAppendix appendix(dir.write("ok", good));
    TLauncherConfig record = *appendix.ReadConfigRecord();
    record.nSkinSize = good.size();
    EXPECT_FALSE(appendix.ReadSkinData(record));
    record.nSkinOffset = -1;
    record.nSkinSize = 4;
    EXPECT_FALSE(appendix.ReadSkinData(record));
}

TEST(ExeAppendix, StripAppendixRecoversTheImage) {
    const QByteArray image = PeImage();
    EXPECT_EQ(StripAppendix(Compose(image, "a", "b")), image);
    EXPECT_EQ(StripAppendix(image), image);
}
