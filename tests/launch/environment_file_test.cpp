// The environment file: the compact JSON text with its three escapes, the members and the
// optional SDK members, where each kind of client finds it, and its exact bytes and size.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "appendix/xxtea_codec.h"
#include "launch/compact_json.h"
#include "launch/environment_file.h"
#include "support/temp_dir.h"

using namespace ostra;
using namespace ostra::launch;
using ostra::test::ReadFile;
using ostra::test::TempDir;

namespace {

// Values chosen to exercise the writer: a quote and a backslash in the sign key, a tab in the
// small user name, a non-ASCII account, and SDK app id and channel without an application key, so
// sdkAppkey must be absent.
TEnvironmentInputs SampleInputs() {
    TEnvironmentInputs in;
    appendix::TLauncherConfig& c = in.config;
    c.nGMChannel = 12;
    c.nGMNum = 3;
    c.sGameAddress = QStringLiteral("http://mods.example/list");
    c.sSignKey = QStringLiteral("sig\"n\\key");
    c.sSubject = QStringLiteral("subj");
    c.sGameId = QStringLiteral("g1");
    c.sAgentId = QStringLiteral("a1");
    c.sPlaceId = QStringLiteral("p1");
    c.sPromoteId = QStringLiteral("pr1");
    c.sSdkAppId = QStringLiteral("app");
    c.sSdkChannel = QStringLiteral("ch");  // and no application key
    state::TLoginState& l = in.login;
    l.g_sAccount = QStringLiteral("玩家");
    l.g_sUserId = QStringLiteral("u100");
    l.g_sOriginalUserId = QStringLiteral("o1");
    l.g_sToken = QStringLiteral("tok");
    l.g_sSmallId = QStringLiteral("s9");
    l.g_sExtUid = QStringLiteral("ext");
    l.g_sExtToken = QStringLiteral("et");
    in.login.g_sSmallUserName = QStringLiteral("sub\tname");
    in.g_nServerId = 42;
    // Written with "*", expected in the text as "1280x720".
    in.g_sResolution = QStringLiteral("1280*720");
    return in;
}

// The exact text for SampleInputs: fixed member order, no spaces, quote and backslash escaped, tab
// kept raw. oper_mode, dira_game_name, modID, subModID and PCPlatform are not set in SampleInputs,
// so the writer supplies them itself.
const QString kSampleText = QStringLiteral(
    R"({"channel":12,"gm":3,"resolution":"1280x720","serverId":42,"oper_mode":1,)"
    R"("modlist":"http://mods.example/list","signkey":"sig\"n\\key","user_name":"玩家",)"
    "\"small_user_name\":\"sub\tname\","
    R"("user_id":"u100","original_user_id":"o1","token":"tok","dira_small_id":"s9",)"
    R"("ext_uid":"ext","dira_subject":"subj","dira_game_id":"g1","dira_agent_id":"a1",)"
    R"("dira_place_id":"p1","dira_game_name":"Hello","modID":"","subModID":"",)"
    R"("PCPlatform":"1","place_id":"p1","promote_id":"pr1","ext_token":"et",)"
    R"("sdkAppid":"app","sdkChannel":"ch"})");

// An 8-byte marker, then the text padded to whole 4-byte words plus one length word; 5 bytes of
// text give (5+3)/4 = 2 words, plus 1 is 3, so 8 + 12 = 20.
qint64 ExpectedFileSize(qint64 n) {
    return 8 + 4 * ((n + 3) / 4 + 1);
}

}  // namespace

TEST(CompactJson, OnlyTheThreeEscapes) {
    const struct {
        QString text, json;
    } cases[] = {
        {QStringLiteral("say \"hi\""), QStringLiteral(R"("say \"hi\"")")},
        {QStringLiteral("C:\\dir\\"), QStringLiteral(R"("C:\\dir\\")")},
        {QString(QChar(0)) + u'a', QStringLiteral(R"("\u0000a")")},
        {QStringLiteral("tab\tline\nnul/é中\x01"), QStringLiteral("\"tab\tline\nnul/é中\x01\"")},
        {QString(), QStringLiteral(R"("")")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompactJsonString(c.text), c.json) << c.json.toStdString();

    // An empty object is "{}"; keys are escaped like values and members keep the order they were
    // added in.
    CompactJsonObject object;
    EXPECT_EQ(object.Text(), "{}");
    object.AddNumber(QStringLiteral("a\"b"), -5);
    object.AddString(QStringLiteral("c"), QStringLiteral("d\\"));
    EXPECT_EQ(object.Text(), QStringLiteral(R"({"a\"b":-5,"c":"d\\"})"));
}

TEST(EnvironmentFile, MembersInOrderWithTheSdkMembersThatAreSet) {
    EXPECT_EQ(EnvironmentJsonText(SampleInputs()), kSampleText);

    TEnvironmentInputs in = SampleInputs();
    // With g_sUid set, ext_uid takes it instead of g_sExtUid.
    in.login.g_sUid = QStringLiteral("uid7");
    // An empty resolution falls back to 1024x768.
    in.g_sResolution.clear();
    in.config.sSdkAppId.clear();
    in.config.sSdkChannel.clear();
    const QJsonObject o = QJsonDocument::fromJson(EnvironmentJsonText(in).toUtf8()).object();
    EXPECT_EQ(o.value("ext_uid"), "uid7") << "the uid wins over the external uid";
    EXPECT_EQ(o.value("resolution"), "1024x768");
    EXPECT_FALSE(o.contains("sdkAppid") || o.contains("sdkAppkey") || o.contains("sdkChannel"));
    // The 27 members of kSampleText less sdkAppid and sdkChannel.
    EXPECT_EQ(o.size(), 25);

    // Every "*" becomes "x", colour depth included.
    EXPECT_EQ(EnvironmentResolution(QStringLiteral("800*600*32")), "800x600x32");
    // The reduced text keeps only channel, gm and oper_mode.
    EXPECT_EQ(ReducedEnvironmentJsonText(in.config),
              QStringLiteral(R"({"channel":12,"gm":3,"oper_mode":1})"));
}

TEST(EnvironmentFile, ExactBytesWhereEachClientLooks) {
    // Made apart from the launcher's codec: tests/data/environment/make_sample.py.
    const QByteArray expected =
        ReadFile(test::SourcePath("tests/data/environment/sample_env.json.bin"));
    // Checks the sample file against the layout before comparing bytes, so a wrong sample fails
    // here rather than in the comparison.
    ASSERT_EQ(expected.size(), ExpectedFileSize(kSampleText.toUtf8().size()));
    // The game type picks the place: "vn" writes at the game folder's root and "vn25D" under the
    // data folder's StreamingAssets, while "VN25D" lands at the root, so the type is matched with
    // its letter case.
    const struct {
        const char* type;
        const char* relative;
    } cases[] = {
        {"vn", "env.json"},
        {"vn25D", "hyOstra3D_Data/StreamingAssets/env.json"},
        {"VN25D", "env.json"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const state::TGameState game{dir.path() + u'/', QString::fromLatin1(c.type)};
        EXPECT_EQ(EnvironmentFilePath(game), dir.file(QString::fromLatin1(c.relative)));
        QString error;
        // Comparing with a fixed sample requires the same text and key to encrypt to the same
        // bytes on every write.
        ASSERT_TRUE(WriteEnvironmentFile(game, SampleInputs(), &error)) << error.toStdString();
        EXPECT_EQ(ReadFile(dir.file(QString::fromLatin1(c.relative))), expected) << c.type;
        // It carries the token: readable by the player alone.
        EXPECT_EQ(QFile::permissions(dir.file(QString::fromLatin1(c.relative))),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        // Nothing else is left beside it: no temporary file.
        EXPECT_EQ(QDir(QFileInfo(dir.file(QString::fromLatin1(c.relative))).path())
                      .entryList(QDir::Files),
                  QStringList{"env.json"});
        // Reading decrypts and parses, giving back both the exact text and the object, where the
        // raw tab comes through as a tab.
        const std::optional<TEnvironmentContent> back =
            ReadEnvironmentFile(EnvironmentFilePath(game), &error);
        ASSERT_TRUE(back) << error.toStdString();
        EXPECT_EQ(back->text, kSampleText);
        EXPECT_EQ(back->object.value("small_user_name"), "sub\tname");
    }
}

TEST(EnvironmentFile, TheDataFolderFoundIsUsedInItsOwnLetterCase) {
    // Folders copied from a Windows machine keep whatever spelling they had there.
    const struct {
        // The data folder is matched without regard to letter case, part by part; a missing
        // StreamingAssets is made in its canonical spelling under the folder found.
        const char* existing;  // made before the write; empty: a fresh game folder
        const char* relative;  // where the file goes
    } cases[] = {
        {"HyOstra3D_Data/StreamingAssets", "HyOstra3D_Data/StreamingAssets/env.json"},
        {"HYOSTRA3D_DATA/streamingassets", "HYOSTRA3D_DATA/streamingassets/env.json"},
        {"hyostra3d_data", "hyostra3d_data/StreamingAssets/env.json"},
        {"", "hyOstra3D_Data/StreamingAssets/env.json"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // Tests the first character, so the "" case creates nothing.
        if (*c.existing)
            ASSERT_TRUE(QDir().mkpath(dir.file(QString::fromLatin1(c.existing))));
        const state::TGameState game{dir.path() + u'/', QStringLiteral("vn25D")};
        EXPECT_EQ(EnvironmentFilePath(game), dir.file(QString::fromLatin1(c.relative)))
            << c.existing;
        QString error;
        ASSERT_TRUE(WriteEnvironmentFile(game, SampleInputs(), &error)) << error.toStdString();
        EXPECT_TRUE(QFileInfo(dir.file(QString::fromLatin1(c.relative))).isFile()) << c.existing;
        // No second data folder in the canonical spelling beside the one found.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1)
            << c.existing;
    }
}

TEST(EnvironmentFile, ALinkPlantedInTheGameFolderIsReplacedNotFollowed) {
    TempDir dir;
    dir.write("outside/profile", "keep me");
    QDir().mkpath(dir.file("game"));
    // env.json is planted as a relative link to a file outside the game folder.
    ASSERT_TRUE(QFile::link("../outside/profile", dir.file("game/env.json")));
    const state::TGameState game{dir.file("game/"), QStringLiteral("vn")};
    QString error;
    ASSERT_TRUE(WriteEnvironmentFile(game, SampleInputs(), &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(dir.file("outside/profile")), "keep me");
    // The link itself was replaced by a regular file, and its target was never written.
    EXPECT_FALSE(QFileInfo(dir.file("game/env.json")).isSymLink());
}

TEST(EnvironmentFile, SizeIsEightPlusFourPerWordAndTheLengthWord) {
    TempDir dir;
    const QString path = dir.file("env.json");
    // The texts are 4, 5, 6, 8 and 10 UTF-8 bytes long (é takes 2, 中 takes 3), so they fill 2, 3,
    // 3, 3 and 4 words, length word included.
    for (const QString& text :
         {QStringLiteral("{\"\"}"), QStringLiteral("{\"a\"}"), QStringLiteral("{\"é\"}"),
          QStringLiteral("{\"ab\":1}"), QStringLiteral("{\"中\":\"\"}")}) {
        ASSERT_TRUE(WriteEncryptedJson(path, text));
        const QByteArray bytes = ReadFile(path);
        EXPECT_EQ(bytes.size(), ExpectedFileSize(text.toUtf8().size())) << text.toStdString();
        // Every file opens with the fixed 8-byte marker.
        EXPECT_TRUE(bytes.startsWith("Zk5vRa9e"));
    }
    ASSERT_TRUE(WriteEncryptedJson(path, QStringLiteral("{\"a\"}")));
    EXPECT_EQ(ReadFile(path).size(), 20) << "5 bytes of text";
}

TEST(EnvironmentFile, FailuresAreReportedAndLeaveNothing) {
    TempDir dir;
    const QString blocker = dir.write("blocker", "a file, not a folder");
    QString error;
    // The game folder is a plain file, so the data folder under it cannot be made.
    EXPECT_FALSE(
        WriteEnvironmentFile({blocker + u'/', QStringLiteral("vn25D")}, SampleInputs(), &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    // The game folder does not exist and the writer does not create it.
    EXPECT_FALSE(
        WriteEnvironmentFile({dir.file("missing/"), QStringLiteral("vn")}, SampleInputs(), &error));
    EXPECT_FALSE(error.isEmpty());
    // Neither failure leaves a folder or a temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"blocker"});
}

TEST(EnvironmentFile, ReadingRefusesWhatIsNotOne) {
    TempDir dir;
    const QByteArray key = appendix::LauncherXxteaKey();
    // Each case fails at a different step: nothing to read, no marker in front, decryption with
    // the wrong key, the last four bytes dropped, decrypted text that is not JSON, and JSON that
    // is an array.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", ""},
        {"no marker", appendix::XxteaEncrypt("{}", key)},
        {"another key", "Zk5vRa9e" + appendix::XxteaEncrypt("{}", "another key")},
        {"cut", QByteArray("Zk5vRa9e" + appendix::XxteaEncrypt("{\"a\":1}", key)).chopped(4)},
        {"not JSON", "Zk5vRa9e" + appendix::XxteaEncrypt("channel=12", key)},
        {"not an object", "Zk5vRa9e" + appendix::XxteaEncrypt("[1]", key)},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(ReadEnvironmentFile(dir.write("env.json", c.bytes), &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    QString error;
    // A missing file is refused with a message as well.
    EXPECT_FALSE(ReadEnvironmentFile(dir.file("missing.json"), &error));
    EXPECT_FALSE(error.isEmpty());
}
