// The version resource of PE files made here: the texts through the first translation, and
// files that are cut short or lie about their sizes, which give nothing and never read outside
// the file.
#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

#include "platform/file_version.h"
#include "platform/pe_version.h"
#include "support/pe_builder.h"
#include "support/temp_dir.h"

using namespace ostra::platform;
using ostra::test::BuildPeFile;
using ostra::test::BuildVersionResource;
using ostra::test::PeFile;
using ostra::test::VersionResourceSpec;

namespace {

// Three strings under the spec's default table key and translation. Tests change single fields of
// this base.
VersionResourceSpec GameModule() {
    VersionResourceSpec spec;
    spec.strings = {
        {"CompanyName", "Studio"}, {"FileDescription", "game Module"}, {"FileVersion", "1.0.0.10"}};
    return spec;
}

// A local copy gives QBuffer the non-const array it needs, and the buffer lives only for this
// call.
std::optional<VersionResource> Parse(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return ReadPeVersionResource(buffer);
}

// Returns an empty pair when parsing fails. Otherwise each text comes through TranslatedString.
FileVersionTexts Texts(const QByteArray& bytes) {
    const std::optional<VersionResource> r = Parse(bytes);
    if (!r)
        return {};
    return {r->TranslatedString("FileDescription"), r->TranslatedString("FileVersion")};
}

void Patch32(QByteArray& b, int at, uint32_t v) {
    qToLittleEndian<uint32_t>(v, b.data() + at);
}
void Patch16(QByteArray& b, int at, uint16_t v) {
    qToLittleEndian<uint16_t>(v, b.data() + at);
}

}  // namespace

TEST(PeVersion, TextsOfTheFirstTranslationsTableFromAFile) {
    // Both optional header formats, PE32 and PE32+, must give the same texts.
    for (bool pe32Plus : {false, true}) {
        ostra::test::TempDir dir;
        const QString path =
            dir.write("Game.exe", BuildPeFile(BuildVersionResource(GameModule()), pe32Plus).bytes);
        EXPECT_EQ(ReadFileDescriptionAndVersion(path),
                  (FileVersionTexts{"game Module", "1.0.0.10"}))
            << "PE32+ " << pe32Plus;
        EXPECT_EQ(FileDescription(path), "game Module");
        EXPECT_EQ(FileVersion(path), "1.0.0.10");
    }
}

TEST(PeVersion, FixedInfoTranslationsAndTables) {
    VersionResourceSpec spec = GameModule();
    // Each translation holds the language in its low 16 bits and the code page in its high 16
    // bits. 0x04B00804 gives language 0804 and code page 04B0, so the key is "080404B0".
    spec.translations = {0x04B00804, 0x04E40409};
    spec.fileVersion[3] = 10;
    const std::optional<VersionResource> r = Parse(BuildPeFile(BuildVersionResource(spec)).bytes);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->fixed);
    EXPECT_EQ(r->fixed->FileVersionText(), "1.0.0.10");
    EXPECT_EQ(r->translations, (QList<uint32_t>{0x04B00804, 0x04E40409}));
    EXPECT_EQ(TranslationKey(r->translations[0]), "080404B0");
    EXPECT_EQ(TranslationKey(r->translations[1]), "040904E4");
    ASSERT_EQ(r->stringTables.size(), 1);
    EXPECT_EQ(r->stringTables[0].strings.size(), 3);
    // The lookup ignores case in both the table key and the string name, so "080404b0" and
    // "companyname" find "Studio".
    EXPECT_EQ(r->QueryString("080404b0", "companyname"), "Studio");
}

TEST(PeVersion, WhatIsMissingGivesEmptyTexts) {
    struct Case {
        const char* what;
        VersionResourceSpec spec;
        FileVersionTexts expected;
    };
    VersionResourceSpec lowerKey = GameModule(), noTranslation = GameModule(),
                        otherTable = GameModule(), noDescription = GameModule(),
                        byteLengths = GameModule();
    // A lower-case table key still matches the translation's upper-case key.
    lowerKey.tableKey = "080404b0";
    // Without a translation, both texts are empty even though the table is present: texts are only
    // found through a translation.
    noTranslation.translations.clear();
    // The only translation names 0409/04E4, a table this resource does not have.
    otherTable.translations = {0x04E40409};
    // Index 1 is FileDescription, so only the version remains.
    noDescription.strings.removeAt(1);
    byteLengths.stringLengthsInBytes = true;
    const Case cases[] = {
        {"table key in lower case", lowerKey, {"game Module", "1.0.0.10"}},
        {"value lengths counted in bytes", byteLengths, {"game Module", "1.0.0.10"}},
        {"no translation", noTranslation, {}},
        {"translation of another table", otherTable, {}},
        {"no description string", noDescription, {"", "1.0.0.10"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Texts(BuildPeFile(BuildVersionResource(c.spec)).bytes), c.expected) << c.what;

    // A PE file built without a resource section.
    EXPECT_EQ(Texts(BuildPeFile({}).bytes), FileVersionTexts{}) << "no resource section";
    ostra::test::TempDir dir;
    // A file that starts with "MZ" and nothing more, an empty file and a missing path all give the
    // empty pair instead of failing.
    EXPECT_EQ(ReadFileDescriptionAndVersion(dir.write("notes.txt", "MZ is not enough")),
              FileVersionTexts{});
    EXPECT_EQ(ReadFileDescriptionAndVersion(dir.write("empty.exe", "")), FileVersionTexts{});
    EXPECT_EQ(ReadFileDescriptionAndVersion(dir.file("missing.exe")), FileVersionTexts{});
}

TEST(PeVersion, EveryTruncationGivesNothing) {
    // The intact file must parse, so that each prefix fails only because it is cut.
    const QByteArray whole = BuildPeFile(BuildVersionResource(GameModule())).bytes;
    ASSERT_TRUE(Parse(whole));
    for (qsizetype n = 0; n < whole.size(); ++n)
        ASSERT_FALSE(Parse(whole.left(n))) << "cut to " << n << " bytes";
}

TEST(PeVersion, SizesThatLieGiveNothing) {
    const PeFile pe = BuildPeFile(BuildVersionResource(GameModule()));
    // The String block of FileDescription begins 6 bytes before its UTF-16 key.
    const QByteArray key("F\0i\0l\0e\0D\0e\0s\0c\0", 16);
    // wLength, wValueLength and wType, 16 bits each, come before a block's key, so the block
    // starts 6 bytes before it.
    const int stringBlockAt = int(pe.bytes.indexOf(key)) - 6;
    ASSERT_GT(stringBlockAt, pe.versionAt);

    // Each case overwrites one field on a fresh copy. 0x3C is the DOS header's offset to the NT
    // headers, and 4 is smaller than a block's own 6-byte header.
    const struct {
        const char* what;
        int at;
        uint32_t value;
        int width;
    } cases[] = {
        {"NT headers beyond the file", 0x3C, 0x7FFFFFF0u, 4},
        {"section count", pe.sectionCountAt, 0xFFFF, 2},
        {"optional header size", pe.optionalHeaderSizeAt, 0xFFFF, 2},
        {"section raw size", pe.sectionRawSizeAt, 0xFFFFFFF0u, 4},
        {"type directory entries", pe.typeDirectoryCountAt, 0xFFFF, 2},
        {"data entry size", pe.dataEntrySizeAt, 0xFFFFFFF0u, 4},
        {"data entry one byte too long", pe.dataEntrySizeAt,
         uint32_t(pe.bytes.size() - pe.versionAt + 1), 4},
        {"root block length", pe.versionAt, 0xFFFF, 2},
        {"string block past its table", stringBlockAt, 0x7FF0, 2},
        {"block shorter than its header", stringBlockAt, 4, 2},
    };
    for (const auto& c : cases) {
        QByteArray bytes = pe.bytes;
        if (c.width == 4)
            Patch32(bytes, c.at, c.value);
        else
            Patch16(bytes, c.at, uint16_t(c.value));
        EXPECT_FALSE(Parse(bytes)) << c.what;
    }
}

TEST(PeVersion, NoCorruptedByteLeadsOutsideTheFile) {
    // Each byte is set in turn to 0xFF and 0x80. The result is ignored, so only out-of-bounds
    // reads would show.
    const QByteArray whole = BuildPeFile(BuildVersionResource(GameModule())).bytes;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        for (char value : {'\xFF', '\x80'}) {
            QByteArray bytes = whole;
            bytes[i] = value;
            Texts(bytes);  // any result, but in bounds (checked under the sanitizers)
        }
    }
}
