// Version files and their comparison, and the repair of names after unpacking.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "platform/ansi_text.h"
#include "support/temp_dir.h"
#include "update/client_version.h"
#include "update/download_support.h"
#include "update/exe_name_repair.h"

using namespace ostra::update;
using ostra::test::ReadFile;
using ostra::test::TempDir;

// An entry lands in packages only with a whole non-negative number as its size and a 64-character
// hex digest. Any other entry has its name added to malformed, and the parse goes on.
TEST(ClientVersion, PublishedSizesAndDigests) {
    // 64 hex characters, the length of a SHA-256 digest. ok.zip gets it upper case to show that
    // case is folded.
    const QString sha(64, u'a');
    const QByteArray text = R"({"version": "12", "packages": {
        "ok.zip": {"size": 1048576, "sha256": ")" +
                            sha.toUpper().toLatin1() + R"("},
        "short.zip": {"size": 1, "sha256": "abc"},
        "nosize.zip": {"sha256": ")" +
                            sha.toLatin1() + R"("},
        "negative.zip": {"size": -1, "sha256": ")" +
                            sha.toLatin1() + R"("},
        "fraction.zip": {"size": 1.5, "sha256": ")" +
                            sha.toLatin1() + R"("},
        "text.zip": {"size": "12", "sha256": ")" +
                            sha.toLatin1() + R"("}},
      "launcher": {"file": "ostra", "size": 7, "sha256": ")" +
                            sha.toLatin1() + R"("}})";
    const auto published = ParsePublishedVersion(text);
    ASSERT_TRUE(published);
    EXPECT_EQ(published->version, "12");
    EXPECT_EQ(published->packages.keys(), QStringList{"ok.zip"});
    EXPECT_EQ(published->packages.value("ok.zip"), (FileDigest{1048576, sha}));  // lower case
    // Sorted first, because the order of the malformed names is not what is checked.
    QStringList malformed = published->malformed;
    malformed.sort();
    EXPECT_EQ(malformed,
              (QStringList{"fraction.zip", "negative.zip", "nosize.zip", "short.zip", "text.zip"}));
    ASSERT_TRUE(published->launcher);
    EXPECT_EQ(published->launcher->file, "ostra");
    EXPECT_EQ(published->launcher->digest.size, 7);

    // The signed form names the game and lists items by their path inside the game folder. bad.dat
    // lacks its digest, so it is the only one reported.
    const auto signedItems = ParsePublishedVersion(R"({"version": "2", "game": "Ostra",
        "items": {"sys/sys.dat": {"size": 3, "sha256": ")" +
                                                   sha.toLatin1() + R"("},
                  "bad.dat": {"size": 3}}})");
    ASSERT_TRUE(signedItems);
    EXPECT_EQ(signedItems->game, "Ostra");
    EXPECT_EQ(signedItems->items.keys(), QStringList{"sys/sys.dat"});
    EXPECT_EQ(signedItems->malformed, QStringList{"bad.dat"});

    // Today's plain form: a version and nothing listed.
    const auto plain = ParsePublishedVersion("{\"version\": 3}\r\n");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->version, "3");
    EXPECT_TRUE(plain->packages.isEmpty() && plain->malformed.isEmpty() && !plain->launcher);
    EXPECT_TRUE(plain->items.isEmpty() && plain->game.isEmpty());
    // Text that is not JSON gives no result at all, not an empty one.
    EXPECT_FALSE(ParsePublishedVersion("not json"));
    // A launcher missing its file and digest is reported under the name launcher, while the parse
    // as a whole still succeeds.
    EXPECT_EQ(ParsePublishedVersion(R"({"version": 1, "launcher": {"size": 7}})")->malformed,
              QStringList{"launcher"});
}

// Versions split at dots and compare part by part as numbers, with absent parts counting as 0.
// Blanks and leading zeros do not matter, and a part that is empty or not a number reads as 0: "x"
// equals "0" and "1..2" equals "1.0.2". The 20-digit pair shows that parts are not squeezed into a
// 64-bit integer.
TEST(ClientVersion, FirstDifferingPartDecides) {
    struct Case {
        const char* a;
        const char* b;
        int order;  // a against b
    };
    const Case cases[] = {
        {"1.1.0", "1.0.4", 1},  // a larger later part does not outweigh an earlier one
        {"1.0.4", "1.1.0", -1},
        {"2.0", "1.5", 1},
        {"1.9", "2.0", -1},
        {"3", "2", 1},
        {"1.2", "1.2", 0},
        {"1.2", "1.2.1", -1},
        {"1.2.0", "1.2", 0},
        {"1.0.0.10", "1.0.0.9", 1},
        {"100000", "200000", -1},
        {"200000", "100000", 1},
        {"99999999999999999999", "100000000000000000000", -1},  // beyond 64 bits
        {"007", "7", 0},
        {" 3 ", "3", 0},
        {"1..2", "1.0.2", 0},
        {"x", "0", 0},
        {"1.x", "1.0", 0},
        {"", "0", 0},
    };
    // Each pair is also checked swapped, so every result must flip sign when the arguments do.
    for (const Case& c : cases) {
        EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << c.a << " / " << c.b;
        EXPECT_EQ(CompareVersions(c.b, c.a), -c.order) << c.b << " / " << c.a;
    }
}

// An update is needed only when the published version compares greater. An empty local version is
// older than "1", and equal versions such as "1.2.0" and "1.2" need none.
TEST(ClientVersion, PublishedNewer) {
    struct Case {
        const char* local;
        const char* published;
        bool need;
    };
    const Case cases[] = {
        {"", "1", true},           {"1.9", "2.0", true},       {"2.0", "1.5", false},
        {"1.1.0", "1.0.4", false}, {"3", "2", false},          {"1.2", "1.2.1", true},
        {"1.2.0", "1.2", false},   {"100000", "200000", true}, {"12", "12", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckVersionNeedUpate(c.local, c.published), c.need)
            << c.local << " / " << c.published;
}

TEST(ClientVersion, NumbersAndTextsReadAlike) {
    // A JSON number is written out in full: the six-digit versions of a date-based scheme
    // compare by their digits, as the same text would.
    struct Case {
        const char* json;
        const char* version;
    };
    const Case cases[] = {
        {R"({"version": 100000})", "100000"},     {R"({"version": 200000})", "200000"},
        {R"({"version": 20240131})", "20240131"}, {R"({"version": 1e6})", "1000000"},
        {R"({"version": 1.5})", "1.5"},           {R"({"version": 0})", "0"},
    };
    // Numbers are written without an exponent, so 1e6 reads as "1000000".
    for (const Case& c : cases) EXPECT_EQ(VersionOfText(c.json), c.version) << c.json;
    // A number and the same digits written as text compare equal.
    EXPECT_EQ(CompareVersions(*VersionOfText(R"({"version": 12})"),
                              *VersionOfText(R"({"version": "12"})")),
              0);
}

// An object without version gives an empty string. Text that is not a JSON object, such as plain
// words or an array, gives no value.
TEST(ClientVersion, VersionMemberAsNumberOrText) {
    EXPECT_EQ(VersionOfText(R"({"version": 12})"), "12");
    EXPECT_EQ(VersionOfText(R"({"version": 1.5})"), "1.5");
    EXPECT_EQ(VersionOfText(R"({"version": "2.0.1"})"), "2.0.1");
    EXPECT_EQ(VersionOfText(R"({"other": 1})"), "");
    EXPECT_FALSE(VersionOfText("not json").has_value());
    EXPECT_FALSE(VersionOfText("[1]").has_value());

    TempDir dir;
    const QString path = dir.file("mod_devo_version.txt");
    // WriteVersionFile turns each \n into \r\n, as the read-back shows, and VersionOfFile still
    // finds the version through the same parser.
    ASSERT_TRUE(WriteVersionFile(path, "{\"version\":\n \"3\"}\n"));
    EXPECT_EQ(ReadFile(path), "{\"version\":\r\n \"3\"}\r\n");
    EXPECT_EQ(VersionOfFile(path), "3");
    // A file that cannot be read gives no value rather than an empty version.
    EXPECT_FALSE(VersionOfFile(dir.file("missing")).has_value());
}

// RepairedFileName reverses a name whose UTF-8 bytes were shown through the ANSI code page. It
// gives no value when there is nothing to reverse.
TEST(ExeNameRepair, OnlyNamesThatCanBeRepaired) {
    const QString right = QStringLiteral("游戏.exe");
    // UTF-8 bytes unpacked through the ANSI code page.
    const QString garbled = ostra::platform::FromAnsi(right.toUtf8());
    // FromAnsi of the UTF-8 bytes of 游戏.exe is the garbled form, and the repair returns the
    // original.
    EXPECT_EQ(RepairedFileName(garbled), right);
    EXPECT_FALSE(RepairedFileName(right).has_value());  // its ANSI bytes are not UTF-8
    EXPECT_FALSE(RepairedFileName("readme.txt").has_value());
    EXPECT_FALSE(RepairedFileName(QStringLiteral("日本語★.txt")).has_value());  // not in GBK
}

// Only files directly inside the folder passed to ModifyExeFileName are looked at, along with the
// launcher's base name.
TEST(ExeNameRepair, FolderOfTheDefaultClient) {
    TempDir dir;
    const QString garbled = ostra::platform::FromAnsi(QStringLiteral("说明.txt").toUtf8());
    dir.write("game/" + garbled, "text");
    dir.write(QStringLiteral("game/中文.txt"), "right already");
    dir.write("game/client.exe", ostra::test::PeProgram("game Module"));
    dir.write("game/MyLauncher.exe", ostra::test::PeProgram("game Module"));
    // The launcher itself keeps its name, whatever it looks like.
    const QString launcher = ostra::platform::FromAnsi(QStringLiteral("游戏.exe").toUtf8());
    dir.write("game/" + launcher, ostra::test::PeProgram(QStringLiteral("游戏登陆器")));
    dir.write("game/sub/" + garbled, "below: not touched");

    // After the call, the garbled 说明.txt is repaired and client.exe comes out as Game.exe.
    // MyLauncher.exe, 中文.txt and the launcher with its own description keep their names.
    ModifyExeFileName(dir.file("game"), "MyLauncher");
    QStringList names = QDir(dir.file("game")).entryList(QDir::Files, QDir::Name);
    QStringList expected = {QStringLiteral("Game.exe"), QStringLiteral("MyLauncher.exe"),
                            QStringLiteral("中文.txt"), QStringLiteral("说明.txt"), launcher};
    // Sorted so that the check does not depend on how entryList ordered the names.
    expected.sort();
    EXPECT_EQ(names, expected);
    // The rename keeps the file's content.
    EXPECT_EQ(ReadFile(dir.file(QStringLiteral("game/说明.txt"))), "text");
    // Files in a sub-folder keep their garbled names.
    EXPECT_TRUE(QFile::exists(dir.file("game/sub/" + garbled)));
}
