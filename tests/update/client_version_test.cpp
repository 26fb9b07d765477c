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

TEST(ClientVersion, PublishedSizesAndDigests) {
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
    QStringList malformed = published->malformed;
    malformed.sort();
    EXPECT_EQ(malformed,
              (QStringList{"fraction.zip", "negative.zip", "nosize.zip", "short.zip", "text.zip"}));
    ASSERT_TRUE(published->launcher);
    EXPECT_EQ(published->launcher->file, "ostra");
    EXPECT_EQ(published->launcher->digest.size, 7);

    // Today's plain form: a version and nothing listed.
    const auto plain = ParsePublishedVersion("{\"version\": 3}\r\n");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->version, "3");
    EXPECT_TRUE(plain->packages.isEmpty() && plain->malformed.isEmpty() && !plain->launcher);
    EXPECT_FALSE(ParsePublishedVersion("not json"));
    EXPECT_EQ(ParsePublishedVersion(R"({"version": 1, "launcher": {"size": 7}})")->malformed,
              QStringList{"launcher"});
}

TEST(ClientVersion, PublishedNewerPartByPart) {
    struct Case {
        const char* local;
        const char* published;
        bool need;
    };
    const Case cases[] = {
        {"", "1", true},       {"1.9", "2.0", true},   {"2.0", "1.5", true},    {"3", "2", false},
        {"1.2", "1.2", false}, {"1.2", "1.2.1", true}, {"1.2.0", "1.2", false}, {"x", "1", true},
        {"1", "x", false},     {"1..2", "1..3", true}, {"12", "12", false},     {"0", "0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckVersionNeedUpate(c.local, c.published), c.need)
            << c.local << " / " << c.published;
}

TEST(ClientVersion, VersionMemberAsNumberOrText) {
    EXPECT_EQ(VersionOfText(R"({"version": 12})"), "12");
    EXPECT_EQ(VersionOfText(R"({"version": 1.5})"), "1.5");
    EXPECT_EQ(VersionOfText(R"({"version": "2.0.1"})"), "2.0.1");
    EXPECT_EQ(VersionOfText(R"({"other": 1})"), "");
    EXPECT_FALSE(VersionOfText("not json").has_value());
    EXPECT_FALSE(VersionOfText("[1]").has_value());

    TempDir dir;
    const QString path = dir.file("mod_devo_version.txt");
    ASSERT_TRUE(WriteVersionFile(path, "{\"version\":\n \"3\"}\n"));
    EXPECT_EQ(ReadFile(path), "{\"version\":\r\n \"3\"}\r\n");
    EXPECT_EQ(VersionOfFile(path), "3");
    EXPECT_FALSE(VersionOfFile(dir.file("missing")).has_value());
}

TEST(ExeNameRepair, OnlyNamesThatCanBeRepaired) {
    const QString right = QStringLiteral("游戏.exe");
    // UTF-8 bytes unpacked through the ANSI code page.
    const QString garbled = ostra::platform::FromAnsi(right.toUtf8());
    EXPECT_EQ(RepairedFileName(garbled), right);
    EXPECT_FALSE(RepairedFileName(right).has_value());  // its ANSI bytes are not UTF-8
    EXPECT_FALSE(RepairedFileName("readme.txt").has_value());
    EXPECT_FALSE(RepairedFileName(QStringLiteral("日本語★.txt")).has_value());  // not in GBK
}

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

    ModifyExeFileName(dir.file("game"), "MyLauncher");
    QStringList names = QDir(dir.file("game")).entryList(QDir::Files, QDir::Name);
    QStringList expected = {QStringLiteral("Game.exe"), QStringLiteral("MyLauncher.exe"),
                            QStringLiteral("中文.txt"), QStringLiteral("说明.txt"), launcher};
    expected.sort();
    EXPECT_EQ(names, expected);
    EXPECT_EQ(ReadFile(dir.file(QStringLiteral("game/说明.txt"))), "text");
    EXPECT_TRUE(QFile::exists(dir.file("game/sub/" + garbled)));
}
