// The local settings file and the server-list cache: what is read from which section, what
// survives a write and a read, and that a failed write loses nothing.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "appendix/passphrase_codec.h"
#include "launch/ini_file.h"
#include "launch/settings_file.h"
#include "support/temp_dir.h"

using namespace ostra;
using ostra::test::TempDir;

// Every account is written to and read back from the same path, so each pass overwrites the last;
// the accounts hold commas, backslashes, non-Latin text, "=" and ";", and leading and trailing
// spaces.
TEST(SettingsFile, CurrentSectionRoundTripsAwkwardAccounts) {
    TempDir dir;
    const QString path = dir.file("title.ini");
    for (const QString& account : {QStringLiteral("a,b"), QStringLiteral("c:\\games\\x"),
                                   QStringLiteral("玩家一号"), QStringLiteral(" spaced=value; ")}) {
        state::TLauncherState written;
        written.login.g_sLoginAccount = account;
        written.selection.g_nServerId = 1234;
        written.settings.g_nResolutionIndex = 3;
        written.settings.g_boFullScreen = false;
        written.settings.g_boWaitVBlank = false;
        ASSERT_TRUE(launch::WriteSettingsFile(path, written));
        state::TLauncherState read;
        launch::ReadSettingsFile(path, read);
        // The expected value is the trimmed account, so surrounding spaces are not kept: "
        // spaced=value; " comes back as "spaced=value;".
        EXPECT_EQ(read.login.g_sLoginAccount, account.trimmed());
        EXPECT_EQ(read.selection.g_nServerId, 1234);
        EXPECT_EQ(read.settings.g_nResolutionIndex, 3);
        EXPECT_FALSE(read.settings.g_boFullScreen);
        EXPECT_FALSE(read.settings.g_boWaitVBlank);
    }
}

TEST(SettingsFile, OlderSectionIsReadUntilTheCurrentOneExists) {
    TempDir dir;
    // An older file, in the ANSI code page as the older launchers wrote it.
    const QString path = dir.write(
        "old.ini", QByteArray::fromHex("5bbfcdbba7b6cb5d0d0a") +  // [客户端]
                       QByteArray("\xc4\xac\xc8\xcf\xd5\xcb\xba\xc5=old\xd5\xcb\xba\xc5\r\n") +
                       "\xc4\xac\xc8\xcf\xb7\xfe\xce\xf1\xc6\xf7=77\r\n"
                       "\xb7\xd6\xb1\xe6\xc2\xca=2\r\n"
                       "\xb4\xb0\xbf\xda\xbb\xaf=0\r\n");
    // The file has only the older section, so every value asserted below comes from that section's
    // keys.
    state::TLauncherState s;
    launch::ReadSettingsFile(path, s);
    EXPECT_EQ(s.login.g_sLoginAccount, QStringLiteral("old账号"));
    EXPECT_EQ(s.selection.g_nServerId, 77);
    EXPECT_EQ(s.settings.g_nResolutionIndex, 2);
    EXPECT_FALSE(s.settings.g_boFullScreen);  // "windowed" 0 goes in unchanged
    EXPECT_TRUE(s.settings.g_boWaitVBlank);   // missing: its default

    // Changing two fields and writing again creates the current section beside the older one.
    s.login.g_sLoginAccount = QStringLiteral("new");
    s.settings.g_nResolutionIndex = 5;
    ASSERT_TRUE(launch::WriteSettingsFile(path, s));
    const launch::IniFile ini = launch::IniFile::Load(path);
    // The write leaves the older section in place rather than removing it.
    EXPECT_EQ(ini.Value("客户端", "默认服务器"), QString("77"));  // the older section stays
    state::TLauncherState again;
    // The second read returns the new account and index, so once the current section exists it is
    // read instead of the older one.
    launch::ReadSettingsFile(path, again);
    EXPECT_EQ(again.login.g_sLoginAccount, "new");
    EXPECT_EQ(again.settings.g_nResolutionIndex, 5);
}

TEST(SettingsFile, BadValuesTakeTheirDefaultsAndMissingFilesChangeNothing) {
    TempDir dir;
    const QString path = dir.write("bad.ini",
                                   "[Client]\r\nResolution=x\r\nSID=12a\r\nFullScreen=yes\r\n"
                                   "WaitVBlank=-3\r\n");
    // The server id is set to 9 first, which shows that a malformed value is replaced by its
    // default and does not leave the earlier value in place.
    state::TLauncherState s;
    s.selection.g_nServerId = 9;
    launch::ReadSettingsFile(path, s);
    // "x" is not a number, so the index falls back to 8, which is where "1024x768" sits in
    // ResolutionList.
    EXPECT_EQ(s.settings.g_nResolutionIndex, 8);
    // "12a" is refused as a whole rather than read as 12, giving 0.
    EXPECT_EQ(s.selection.g_nServerId, 0);
    // "yes" is not an integer, so full screen takes its default, true.
    EXPECT_TRUE(s.settings.g_boFullScreen);
    EXPECT_TRUE(s.settings.g_boWaitVBlank);  // any non-zero integer is true

    state::TLauncherState untouched;
    untouched.login.g_sLoginAccount = "keep";
    // A missing file is not an error: the read returns and leaves every field as it was.
    launch::ReadSettingsFile(dir.file("missing.ini"), untouched);
    EXPECT_EQ(untouched.login.g_sLoginAccount, "keep");
}

TEST(SettingsFile, AFailedWriteKeepsWhatStoodThere) {
    // A folder where the file should be: the write fails for root as for anyone, says why, and
    // neither the folder nor what it holds is touched; nothing half-written is left beside it.
    // (A full disk and a blocked folder: write_faults_test.cpp.)
    TempDir dir;
    const QString path = dir.file("t.ini");
    // Writing a file inside "t.ini" makes t.ini a directory, so the settings path names a folder
    // and not a file.
    dir.write("t.ini/kept.txt", "kept");
    state::TLauncherState s;
    s.login.g_sLoginAccount = "second";
    QString error;
    EXPECT_FALSE(launch::WriteSettingsFile(path, s, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(test::ReadFile(path + "/kept.txt"), "kept");
    // The temporary folder holds nothing but t.ini, so the failed write left no temporary or
    // backup file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"t.ini"});
}

TEST(SettingsFile, LastingFoldersPrivateFilesAndTheOldPlaceMovedOnce) {
    TempDir dir;
    // UserFolders roots the user's config and cache locations in the temporary folder, which is
    // why the expected paths below fall under dir.
    test::UserFolders folders(dir.path());
    const QString settings = launch::SettingsFilePath("游戏"),
                  cache = launch::ServerListCachePath("游戏");
    EXPECT_EQ(settings, dir.file("config/ostra/游戏.ini"));
    EXPECT_EQ(cache, dir.file("cache/ostra/游戏.txt"));
    // The lambda returns only the permission bits, or 0 when stat fails, so a path that does not
    // exist fails the 0700 and 0600 checks.
    auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    // Only the two path calls have run, so computing the paths is enough to create both folders
    // with mode 0700.
    EXPECT_EQ(mode(dir.file("config/ostra")), 0700u);
    EXPECT_EQ(mode(dir.file("cache/ostra")), 0700u);

    // What an earlier launcher left in the temporary folder is taken over, 0600.
    state::TLauncherState old;
    old.login.g_sLoginAccount = "留下的";
    old.selection.g_nServerId = 77;
    ASSERT_TRUE(launch::WriteSettingsFile(launch::OldSettingsFilePath("游戏"), old));
    state::TSettingsState oldCache;
    oldCache.g_sServerListCache = "[1]";
    ASSERT_TRUE(launch::SaveServerListCache(launch::OldServerListCachePath("游戏"), oldCache));
    ::chmod(QFile::encodeName(launch::OldSettingsFilePath("游戏")).constData(), 0644);
    // After adoption neither old file exists, and the new settings file reads back the account and
    // server id written at the old place.
    launch::AdoptOldSettingsFiles("游戏");
    EXPECT_FALSE(QFile::exists(launch::OldSettingsFilePath("游戏")));
    EXPECT_FALSE(QFile::exists(launch::OldServerListCachePath("游戏")));
    state::TLauncherState read;
    launch::ReadSettingsFile(settings, read);
    EXPECT_EQ(read.login.g_sLoginAccount, "留下的");
    EXPECT_EQ(read.selection.g_nServerId, 77);
    for (const QString& path : {settings, cache})
        EXPECT_EQ(mode(path), 0600u) << path.toStdString();

    // Once moved, the new file wins: a later leftover does not overwrite it.
    old.login.g_sLoginAccount = "stale";
    ASSERT_TRUE(launch::WriteSettingsFile(launch::OldSettingsFilePath("游戏"), old));
    // A second leftover with another account is adopted while the new file already exists; the
    // read still returns the first account.
    launch::AdoptOldSettingsFiles("游戏");
    launch::ReadSettingsFile(settings, read);
    EXPECT_EQ(read.login.g_sLoginAccount, "留下的");

    // A file written new, and one rewritten that had looser permissions, are both 0600.
    ::chmod(QFile::encodeName(settings).constData(), 0644);
    ASSERT_TRUE(launch::WriteSettingsFile(settings, read));
    ASSERT_TRUE(launch::SaveServerListCache(cache, oldCache));
    for (const QString& path : {settings, cache})
        EXPECT_EQ(mode(path), 0600u) << path.toStdString();
}

TEST(SettingsFile, PathsStayInTheirFolders) {
    // A channel name containing ".." and "/" becomes a single file name: the path has no "/../"
    // segment and ends in "_.._etc_evil.ini".
    const QString path = launch::SettingsFilePath("../../etc/evil");
    EXPECT_FALSE(path.contains("/../"));
    EXPECT_TRUE(path.endsWith("_.._etc_evil.ini"));
    EXPECT_TRUE(launch::ServerListCachePath("t").endsWith("/t.txt"));
}

TEST(Resolution, ParseTable) {
    struct Case {
        const char* text;
        int w, h;
    };
    // A part that is missing or unreadable falls back on its own to 1024 or 768, as "800" keeping
    // height 768 shows; spaces around the "x" are accepted.
    const Case cases[] = {
        {"1920x1080", 1920, 1080},  {"1366x768", 1366, 768}, {"", 1024, 768},
        {"x", 1024, 768},           {"800", 800, 768},       {"a1b2c3", 1024, 123},
        {"1280 x 1024", 1280, 1024}};
    for (const Case& c : cases) {
        state::TSettingsState s;
        s.g_sResolution = c.text;
        launch::ParseResolution(s);
        EXPECT_EQ(s.g_nResolutionWidth, c.w) << c.text;
        EXPECT_EQ(s.g_nResolutionHeight, c.h) << c.text;
    }
    // Index 8 of the ten entries is the default that an unreadable Resolution value falls back to.
    EXPECT_EQ(launch::ResolutionList().size(), 10);
    EXPECT_EQ(launch::ResolutionList()[8], "1024x768");
}

// The server info's full-screen, vertical-blank and 3D flags overwrite the settings, and the
// classic-UI value is cleared to 0.
TEST(CatalogueDefaults, OverwriteTheDisplaySettings) {
    catalogue::TServerInfo info;
    state::TSettingsState s;
    s.g_nScreenWidth = 1600;
    s.g_boNotClassicUI = 1;
    info.FDisplaySize = catalogue::dsNormal;
    info.FFullScreen = true;
    info.FVBlank = false;
    info.FDo3D = false;
    launch::ApplyCatalogueDefaults(info, s);
    EXPECT_TRUE(s.g_boFullScreen);
    EXPECT_FALSE(s.g_boWaitVBlank);
    EXPECT_FALSE(s.g_boDo3D);
    EXPECT_EQ(s.g_boNotClassicUI, 0);
    EXPECT_EQ(s.g_nScreenWidth, 1600);  // dsNormal keeps the size
    // ds800 forces 800 by 600, replacing the 1600 that dsNormal left alone.
    info.FDisplaySize = catalogue::ds800;
    launch::ApplyCatalogueDefaults(info, s);
    EXPECT_EQ(s.g_nScreenWidth, 800);
    EXPECT_EQ(s.g_nScreenHeight, 600);
}

TEST(ServerListCache, RoundTripAndDamage) {
    TempDir dir;
    const QString path = dir.file("t.txt");
    state::TSettingsState s;
    s.g_sServerListCache = QStringLiteral(R"({"serverGroup":[{"name":"区"}]})");
    ASSERT_TRUE(launch::SaveServerListCache(path, s));
    // The cache is one line ending in CRLF; trimmed removes that line end before the Latin-1 text
    // is opened with DecryptStringLong.
    const QByteArray file = test::ReadFile(path);
    EXPECT_TRUE(file.endsWith("\r\n"));
    EXPECT_EQ(file.count('\n'), 1);
    EXPECT_EQ(appendix::DecryptStringLong(QString::fromLatin1(file.trimmed())),
              s.g_sServerListCache);
    state::TSettingsState read;
    launch::LoadServerListCache(path, read);
    EXPECT_EQ(read.g_sServerListCache, s.g_sServerListCache);

    // An empty or missing file leaves the text alone.
    read.g_sServerListCache = "before";
    // An empty file and a missing file both leave the cached text as it was.
    launch::LoadServerListCache(dir.write("empty.txt", ""), read);
    launch::LoadServerListCache(dir.file("none.txt"), read);
    EXPECT_EQ(read.g_sServerListCache, "before");
}
