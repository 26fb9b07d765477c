// Names from packages: what the unpacker makes of each kind of stored name, and which names the
// repair after unpacking changes. A right name is never changed: "图片.dat" stays as it is.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "platform/ansi_text.h"
#include "support/temp_dir.h"
#include "update/archive_reader.h"
#include "update/archive_tools.h"
#include "update/exe_name_repair.h"
#include "update/zip_extract.h"

using namespace ostra::update;
using ostra::platform::FromAnsi;
using ostra::platform::ToAnsi;
using ostra::test::ReadFile;
using ostra::test::TempDir;
using ostra::test::ZipItem;

namespace {

QByteArray Utf8(const char16_t* text) {
    return QString::fromUtf16(text).toUtf8();
}

// A ZIP with one entry whose stored name bytes are `name`, marked as UTF-8 or not.
QString ZipWithName(const TempDir& dir, const QByteArray& name, bool marked) {
    const QByteArray placeholder(name.size(), 'N');
    const QString zip = dir.file("names.zip");
    ostra::test::WriteZip(zip, {{placeholder, "data"}});
    QByteArray bytes = ReadFile(zip);
    for (const QByteArray header : {QByteArray("PK\x03\x04"), QByteArray("PK\x01\x02")}) {
        const qsizetype at = bytes.indexOf(header);
        const qsizetype flags = at + (header[2] == 3 ? 6 : 8);
        const quint16 value = quint16(uchar(bytes[flags]) | (uchar(bytes[flags + 1]) << 8));
        const quint16 patched = marked ? (value | 0x0800) : (value & ~0x0800);
        bytes[flags] = char(patched & 0xff);
        bytes[flags + 1] = char(patched >> 8);
    }
    bytes.replace(placeholder, name);
    return dir.write("names.zip", bytes);
}

}  // namespace

TEST(NameDecoding, WhatTheUnpackerMakesOfStoredNames) {
    struct Case {
        const char* what;
        QByteArray stored;
        bool marked;
        QString expected;
    };
    const Case cases[] = {
        {"code page, unmarked", ToAnsi(u"图片.dat"_qs), false, u"图片.dat"_qs},
        {"code page that is not UTF-8, unmarked", ToAnsi(u"登陆器.ini"_qs), false,
         u"登陆器.ini"_qs},
        {"UTF-8, marked", Utf8(u"图片.dat"), true, u"图片.dat"_qs},
        {"UTF-8 with accents, marked", Utf8(u"café.txt"), true, u"café.txt"_qs},
        {"UTF-8 Chinese, unmarked (archivers on Linux)", Utf8(u"游戏.exe"), false, u"游戏.exe"_qs},
        {"plain ASCII", "readme.txt", false, u"readme.txt"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeEntryName(c.stored, c.marked), c.expected);
        TempDir dir;
        const UnZipReport report =
            UnZipArchive(ZipWithName(dir, c.stored, c.marked), dir.file("dest"), {});
        EXPECT_TRUE(report.ok()) << report.failed.join('\n').toStdString();
        EXPECT_EQ(QDir(dir.file("dest")).entryList(QDir::Files), QStringList{c.expected});
    }
}

TEST(NameDecoding, TheRepairChangesOnlyNamesThatAreStillMisDecoded) {
    struct Case {
        QString name;
        std::optional<QString> repaired;
    };
    const Case cases[] = {
        // UTF-8 names once read through the code page come back.
        {FromAnsi(Utf8(u"游戏.exe")), u"游戏.exe"_qs},
        {FromAnsi(Utf8(u"说明.txt")), u"说明.txt"_qs},
        // Right names stay: their code-page bytes are UTF-8 only by chance, or not at all.
        {u"图片.dat"_qs, std::nullopt},
        {u"游戏.exe"_qs, std::nullopt},
        {u"登陆器.ini"_qs, std::nullopt},
        {u"readme.txt"_qs, std::nullopt},
        {u"日本語★.txt"_qs, std::nullopt},  // not in the code page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(RepairedFileName(c.name), c.repaired);
    }
    TempDir dir;
    dir.write(u"game/图片.dat"_qs, "picture");
    ModifyExeFileName(dir.file("game"), "launcher");
    EXPECT_EQ(QDir(dir.file("game")).entryList(QDir::Files), QStringList{u"图片.dat"_qs});
}

TEST(NameDecoding, RarNamesWithAndWithoutTheirUnicodeForm) {
    OSTRA_NEED_FIXTURES("rar");
    TempDir dir;
    // "test.txt" has no Unicode form; the same eight bytes in the code page say "图片.dat".
    const QByteArray patched = ostra::test::PatchRar4Entry(
        ReadFile(ostra::test::FixturePath("rar/rar4_folders_symlink.rar")), "test.txt",
        ToAnsi(u"图片.dat"_qs));
    const QString gbk = dir.write("gbk.rar", patched);
    QStringList names;
    ArchiveReader reader(ArchiveKind::Rar);
    ASSERT_EQ(reader.Open({gbk}), ArchiveReader::OpenResult::Ok) << reader.error().toStdString();
    ArchiveEntry entry;
    while (reader.Next(&entry) == ArchiveReader::Header::Entry) names << entry.name;
    EXPECT_TRUE(names.contains(u"图片.dat"_qs)) << names.join(", ").toStdString();
    // Names in their Unicode form come as they are.
    ArchiveReader unicode(ArchiveKind::Rar);
    ASSERT_EQ(unicode.Open({ostra::test::FixturePath("rar/rar4_unicode_japanese.rar")}),
              ArchiveReader::OpenResult::Ok);
    ASSERT_EQ(unicode.Next(&entry), ArchiveReader::Header::Entry);
    EXPECT_EQ(entry.name, u"表だよ/新しいフォルダ/新規テキスト ドキュメント.txt"_qs);
}
