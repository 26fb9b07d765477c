// The game directory decision on temporary folders, with launcher and game files made as small
// PE files that carry the descriptions and versions the decision reads.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "launch/game_directory.h"
#include "support/fault_support.h"
#include "support/pe_builder.h"
#include "support/temp_dir.h"

using namespace ostra;
using namespace ostra::launch;
using test::TempDir;

namespace {

// The version resource carries only the description and the version. These two strings are what
// the directory decision reads from launchers and game executables.
QByteArray Program(const QString& description, const QString& version) {
    test::VersionResourceSpec spec;
    spec.strings = {{"FileDescription", description}, {"FileVersion", version}};
    return test::BuildPeFile(test::BuildVersionResource(spec)).bytes;
}

// A temporary machine with a running launcher at <folder>/ostra.exe, a registry kept in an ini
// file, and inputs for channel 12. Channel 12 is why default folders are named GameClient12 and
// registry values Path12.
struct Machine {
    TempDir dir;
    QString launcher;  // the running launcher
    // This initialiser calls dir.file, which only works because dir is declared, and so
    // constructed, before registry.
    RegistryStore registry{dir.file("config/registry.ini")};
    GameDirectoryInputs in;
    explicit Machine(const QString& version = "1.0.0.10", const QString& folder = "games") {
        // Bytes after the image (like an appendix) tell the running launcher from old copies.
        launcher = dir.write(folder + "/ostra.exe", Program("游戏登陆器", version) + "RUNNING");
        in.executablePath = launcher;
        in.gameType = "vn";
        in.appName = "Ostra";
        in.channel = 12;
    }
    // The trailing slash matches the form of the g_sVornPath values the decision returns, so the
    // paths compare equal as strings.
    QString Games() const { return dir.file("games") + u'/'; }
    // This creates the two folders and the DLL that CheckClientDirectory demands for "vn". The
    // absolute path is turned back into one relative to the temporary folder, because dir.write
    // takes relative paths.
    void MakeClassicClient(const QString& folder) const {
        QDir().mkpath(folder + "mod_launcher");
        QDir().mkpath(folder + "mod_devo");
        dir.write(QDir(dir.path()).relativeFilePath(folder + "libcocos2d.dll"), "dll");
    }
};

}  // namespace

// When the launcher already sits in a complete client, that folder is used as it is. No registry
// file is written and no Ostra.exe copy is made.
TEST(GameDirectory, InsideAClientUsesItAndTouchesNothingElse) {
    Machine m;
    m.MakeClassicClient(m.Games());
    const GameDirectoryResult r = DecideGameDirectory(m.in, m.registry);
    EXPECT_TRUE(r.insideClient);
    EXPECT_EQ(r.g_sVornPath, m.Games());
    EXPECT_EQ(r.launcher.FileName, "ostra.exe");
    EXPECT_EQ(r.launcher.Version, "1.0.0.10");
    EXPECT_FALSE(QFile::exists(m.registry.file()));
    EXPECT_FALSE(QFile::exists(m.Games() + "Ostra.exe"));
}

// All four Unity parts must be present. With one missing, the folder is not a client and the
// decision falls back to the default GameClient12 folder.
TEST(GameDirectory, UnityClientNeedsEveryPart) {
    Machine m;
    m.in.gameType = "vn25D";
    QDir().mkpath(m.Games() + "hyOstra3D_Data");
    QDir().mkpath(m.Games() + "MonoBleedingEdge");
    m.dir.write("games/UnityPlayer.dll", "x");
    EXPECT_FALSE(CheckClientDirectory(m.Games(), "vn25D"));  // no WinPixEventRuntime.dll
    const GameDirectoryResult r = DecideGameDirectory(m.in, m.registry);
    EXPECT_EQ(r.g_sVornPath, m.Games() + "GameClient12/");
    m.dir.write("games/WinPixEventRuntime.dll", "x");
    EXPECT_TRUE(CheckClientDirectory(m.Games(), "vn25D"));
    // The game type is matched with exact letter case, so "VN25D" is not the Unity type.
    EXPECT_FALSE(CheckClientDirectory(m.Games(), "VN25D"));
}

TEST(GameDirectory, RegistryValuePresentStaleAndAbsent) {
    Machine m;
    const QString key = QString::fromLatin1(kGameDirectoryKey);
    // Absent: the default folder, created and remembered.
    GameDirectoryResult r = DecideGameDirectory(m.in, m.registry);
    EXPECT_EQ(r.g_sVornPath, m.Games() + "GameClient12/");
    EXPECT_TRUE(QDir(r.g_sVornPath).exists());
    EXPECT_EQ(m.registry.ReadText(key, "Path12"), r.g_sVornPath);
    // Present: used as it is.
    const QString elsewhere = m.dir.file("client") + u'/';
    QDir().mkpath(elsewhere);
    // The stored value has blanks on both sides, and the result equals the bare path. This shows
    // the value is trimmed before use.
    m.registry.WriteText(key, "Path12", "  " + elsewhere + "  ");
    r = DecideGameDirectory(m.in, m.registry);
    EXPECT_EQ(r.g_sVornPath, elsewhere);
    EXPECT_TRUE(QFile::exists(elsewhere + "Ostra.exe"));  // the launcher copy
    // Stale: replaced by the default and written back.
    m.registry.WriteText(key, "Path12", m.dir.file("gone/"));
    r = DecideGameDirectory(m.in, m.registry);
    EXPECT_EQ(r.g_sVornPath, m.Games() + "GameClient12/");
    EXPECT_EQ(m.registry.ReadText(key, "Path12"), r.g_sVornPath);
    // Another channel has a value of its own.
    EXPECT_TRUE(m.registry.ReadText(key, "Path13").isEmpty());
}

TEST(GameDirectory, LauncherCopyKeptOrReplacedByVersion) {
    struct Case {
        const char* description;
        const char* version;
        bool replaced;
    };
    const Case cases[] = {
        {"游戏登陆器", "1.0.0.9", true},      // older (numbers, not text)
        {"游戏登陆器", "1.0.0.10", false},    // the same
        {"游戏登陆器", "1.0.1.0", false},     // newer
        {"游戏登陆器", "1.0", false},         // other part count: left in place
        {"something else", "9.9.9.9", true},  // not a launcher
        {"", "", true},
    };
    for (const Case& c : cases) {
        // Each case gets a new Machine, so no copy from an earlier case is left in GameClient12.
        Machine m;
        const QString target = m.Games() + "GameClient12/Ostra.exe";
        const QByteArray old = Program(c.description, c.version);
        m.dir.write("games/GameClient12/Ostra.exe", old);
        DecideGameDirectory(m.in, m.registry);
        EXPECT_EQ(test::ReadFile(target) != old, c.replaced) << c.version << c.description;
    }
}

// readme.exe has another description and is passed over. backup.EXE carries the game module
// description and is found despite its upper-case extension, and its bytes become Game.exe.
TEST(GameDirectory, RepairsTheGameExecutable) {
    Machine m;
    m.MakeClassicClient(m.Games());
    const QByteArray module = Program("game Module", "3.0");
    m.dir.write("games/readme.exe", Program("Readme viewer", "1.0"));
    m.dir.write("games/backup.EXE", module);
    DecideGameDirectory(m.in, m.registry);
    EXPECT_EQ(test::ReadFile(m.Games() + "Game.exe"), module);
    // A foreign Game.exe is replaced too; a right one stays.
    m.dir.write("games/Game.exe", Program("Other", "1"));
    DecideGameDirectory(m.in, m.registry);
    EXPECT_EQ(test::ReadFile(m.Games() + "Game.exe"), module);
}

TEST(GameDirectory, ClientFilesFoundInAnyLetterCase) {
    struct Case {
        const char* type;
        QStringList folders, files;
        bool complete;
    };
    // Names match in any letter case. The third case shows that a file named like a required
    // folder does not count as that folder.
    const Case cases[] = {
        {"vn", {"mod_launcher", "mod_devo"}, {"libcocos2d.dll"}, true},
        {"vn", {"MOD_LAUNCHER", "Mod_Devo"}, {"LIBCOCOS2D.DLL"}, true},
        {"vn", {"mod_launcher"}, {"libcocos2d.dll", "MOD_DEVO"}, false},  // a file, not a folder
        {"vn25D",
         {"HYOSTRA3D_DATA", "monobleedingedge"},
         {"unityplayer.dll", "WINPIXEVENTRUNTIME.DLL"},
         true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const QString& f : c.folders) QDir().mkpath(dir.file(f));
        for (const QString& f : c.files) dir.write(f, "x");
        EXPECT_EQ(CheckClientDirectory(dir.path() + u'/', c.type), c.complete)
            << c.folders.join(',').toStdString();
    }
    // When both spellings exist, FindInFolder returns the exact name; otherwise it returns a match
    // in another case. It returns an empty string when there is no match at all.
    TempDir dir;
    dir.write("game.exe", "lower");
    EXPECT_EQ(FindInFolder(dir.path(), "Game.exe"), dir.file("game.exe"));
    dir.write("Game.exe", "exact");
    EXPECT_EQ(FindInFolder(dir.path(), "Game.exe"), dir.file("Game.exe"));
    EXPECT_EQ(FindInFolder(dir.path(), "hyOstra3D.exe"), QString());
}

// An existing executable in another letter case is used and repaired under its own name. The
// folder ends up holding only game.exe and the launcher, never a second Game.exe.
TEST(GameDirectory, AGameExecutableKeepsItsLetterCase) {
    Machine m;
    m.MakeClassicClient(m.Games());
    const QByteArray module = Program("game Module", "3.0");
    // A right one under another case is used as it is; no second copy appears.
    m.dir.write("games/game.exe", module);
    DecideGameDirectory(m.in, m.registry);
    EXPECT_EQ(QDir(m.Games()).entryList({"*.exe"}, QDir::Files),
              QStringList({"game.exe", "ostra.exe"}));
    // A foreign one is repaired under its own name.
    m.dir.write("games/game.exe", Program("Other", "1"));
    m.dir.write("games/backup.exe", module);
    DecideGameDirectory(m.in, m.registry);
    EXPECT_EQ(test::ReadFile(m.Games() + "game.exe"), module);
    EXPECT_FALSE(QFile::exists(m.Games() + "Game.exe"));
}

// DiskFull allows 64 KiB of writes, and the launcher grows by 256 KiB, so copying it over the
// foreign Ostra.exe must fail. The old file must survive intact, and no partial file may stay
// beside it.
TEST(GameDirectory, AFailedCopyLeavesTheOldFile) {
    Machine m;
    // A launcher larger than the disk has room for.
    m.dir.write("games/ostra.exe", test::ReadFile(m.launcher) + QByteArray(256 * 1024, 'A'));
    const QByteArray old = Program("something else", "9.9.9.9");
    m.dir.write("games/GameClient12/Ostra.exe", old);
    // The remembered path sends the decision straight to GameClient12, where the copy is
    // attempted.
    m.registry.WriteText(QString::fromLatin1(kGameDirectoryKey), "Path12",
                         m.Games() + "GameClient12/");
    {
        // The limit lasts only to the end of this block, so the checks after it read the files
        // normally.
        test::DiskFull full(64 * 1024);
        DecideGameDirectory(m.in, m.registry);
    }
    EXPECT_EQ(test::ReadFile(m.Games() + "GameClient12/Ostra.exe"), old);
    EXPECT_EQ(QDir(m.Games() + "GameClient12").entryList(QDir::Files), QStringList({"Ostra.exe"}));
}

TEST(DesktopShortcut, CreatedOnceAndQuoted) {
    TempDir dir;
    const QString desktop = dir.file("Desktop");
    const QString target = QStringLiteral("/games/my \"best\" $game\\/Ostra.exe");
    EXPECT_TRUE(CreateDesktopShortcut(desktop, target, "Ostra"));
    const QString text = QString::fromUtf8(test::ReadFile(desktop + "/Ostra.desktop"));
    EXPECT_TRUE(text.contains("Name=Ostra\n"));
    EXPECT_TRUE(text.contains(R"(Exec="/games/my \\"best\\" \\$game\\\\/Ostra.exe")"))
        << text.toStdString();
    // Never rewritten while it starts a launcher that exists, even when it points elsewhere.
    const QString live = dir.write("live/Ostra.exe", "launcher");
    // The folder is emptied first, so this call creates the entry. The next call must then refuse
    // to replace it, because its target still exists.
    QDir(desktop).removeRecursively();
    EXPECT_TRUE(CreateDesktopShortcut(desktop, live, "Ostra"));
    EXPECT_FALSE(CreateDesktopShortcut(desktop, "/other/Ostra.exe", "Ostra"));
    EXPECT_TRUE(test::ReadFile(desktop + "/Ostra.desktop").contains("live"));
}

// Each % in Exec is doubled (100% becomes 100%%), while Name keeps its % as given. A line break in
// the title or the path makes DesktopEntryText return nothing, and CreateDesktopShortcut writes no
// file.
TEST(DesktopShortcut, PercentIsDoubledAndLineBreaksAreRefused) {
    const std::optional<QString> text = DesktopEntryText("/games/100% %f/Ostra.exe", "Ostra %u");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(R"(Exec="/games/100%% %%f/Ostra.exe")")) << text->toStdString();
    EXPECT_TRUE(text->contains("Name=Ostra %u\n"));  // field codes mean something in Exec only
    struct Case {
        const char* what;
        QString target, title;
    };
    const Case cases[] = {
        {"line break in the title", "/games/Ostra.exe", "Ostra\nExec=/bin/evil"},
        {"carriage return in the title", "/games/Ostra.exe", "Ostra\rX=1"},
        {"line break in the path", "/games/a\nExec=/bin/evil/Ostra.exe", "Ostra"},
        {"Unicode line separator", QStringLiteral("/games/a\u2028b/Ostra.exe"), "Ostra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(DesktopEntryText(c.target, c.title));
        TempDir dir;
        EXPECT_FALSE(CreateDesktopShortcut(dir.file("Desktop"), c.target, c.title));
        EXPECT_TRUE(QDir(dir.file("Desktop")).entryList(QDir::Files).isEmpty());
    }
}
