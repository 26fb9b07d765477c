// The launcher's desktop entries: their file names, their Exec read back as written, the menu
// entry kept current, and which existing shortcuts are left alone.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "launch/desktop_entry.h"
#include "launch/game_directory.h"
#include "support/temp_dir.h"

using namespace ostra::launch;
using ostra::test::ReadFile;
using ostra::test::TempDir;

TEST(DesktopEntry, IdsAreValidFileNamesAndDistinct) {
    // DesktopEntryId prefixes "ostra-" and keeps letters, digits, underscore and hyphen as they
    // are; any other character becomes "." plus two lowercase hex digits per UTF-8 byte, so a
    // space gives ".20", "/" gives ".2f" and 烈 gives ".e7.83.88".
    EXPECT_EQ(DesktopEntryId("Ostra"), "ostra-Ostra");
    EXPECT_EQ(DesktopEntryId("my_game-2"), "ostra-my_game-2");
    EXPECT_EQ(DesktopEntryId("a b/c"), "ostra-a.20b.2fc");
    EXPECT_EQ(DesktopEntryId(QStringLiteral("烈焰")), "ostra-.e7.83.88.e7.84.b0");
    // The dot is escaped too, so no two titles share an id: "a.b" cannot collide with "a_b", and
    // "a.20b" cannot collide with "a b".
    EXPECT_NE(DesktopEntryId("a.b"), DesktopEntryId("a_b"));
    EXPECT_NE(DesktopEntryId("a b"), DesktopEntryId("a.20b"));
}

TEST(DesktopEntry, ExecReadsBackAsWritten) {
    // Each target holds something the Exec key treats specially (quotes, dollar, backslash,
    // percent field codes, spaces, non-ASCII), so reading it back only matches if the quoting
    // DesktopEntryText applies is undone exactly.
    const QString targets[] = {
        "/games/Ostra.exe",
        "/games/my \"best\" $game\\/Ostra.exe",
        "/games/100% %f/Ostra.exe",
        QStringLiteral("/home/玩家/游戏 目录/Ostra.exe"),
    };
    for (const QString& target : targets) {
        const std::optional<QString> text = DesktopEntryText(target, "Ostra", "/icons/o.png");
        ASSERT_TRUE(text);
        EXPECT_EQ(DesktopEntryExecTarget(*text), target) << text->toStdString();
        EXPECT_TRUE(text->contains("\nIcon=/icons/o.png\n"));
        EXPECT_TRUE(text->contains("\nX-Ostra-Launcher=true\n"));
    }
    // Text without an Exec key yields no target.
    EXPECT_FALSE(DesktopEntryExecTarget("[Desktop Entry]\nName=x\n"));
    // A newline in the icon path would plant a second Exec line, so DesktopEntryText gives nothing
    // rather than write it.
    EXPECT_FALSE(DesktopEntryText("/games/Ostra.exe", "Ostra", "/icons/a\nExec=/bin/sh"));
}

TEST(DesktopEntry, OnlyOurOwnShortcutThatLeadsNowhereIsWrittenAgain) {
    TempDir dir;
    const QString desktop = dir.file("Desktop");
    const QString live = dir.write("live/Ostra.exe", "launcher");
    const QString entry = desktop + "/Ostra.desktop";
    // Only an entry carrying the X-Ostra-Launcher marker and pointing at a missing program is
    // replaced; the player's own file lacks the marker and stays, even though its target is gone.
    const struct {
        const char* what;
        QByteArray before;
        bool rewritten;
    } cases[] = {
        {"ours, its program gone", DesktopEntryText("/gone/Ostra.exe", "Ostra", "/i.png")->toUtf8(),
         true},
        {"ours, still starting a launcher", DesktopEntryText(live, "Ostra", "/i.png")->toUtf8(),
         false},
        {"the player's own, leading nowhere",
         "[Desktop Entry]\nType=Application\nName=Ostra\nExec=/gone/Ostra.exe --mine\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a Desktop folder holding only the planted file.
        QDir(desktop).removeRecursively();
        dir.write("Desktop/Ostra.desktop", c.before);
        // The return value says whether the shortcut was written, and the byte comparison on the
        // next line confirms the file changed only then.
        EXPECT_EQ(CreateDesktopShortcut(desktop, live, "Ostra", "/icons/o.png"), c.rewritten);
        EXPECT_EQ(ReadFile(entry) != c.before, c.rewritten);
        if (c.rewritten)
            EXPECT_EQ(DesktopEntryExecTarget(QString::fromUtf8(ReadFile(entry))), live);
    }
}

TEST(DesktopEntry, TheMenuEntryAndTheIconFollowTheLauncher) {
    TempDir dir;
    const QString apps = dir.file("applications");
    const QString icons = dir.file("icons");
    // WriteEntryIcon names the file after the entry id with a .png suffix and returns its path.
    const QString icon = WriteEntryIcon(icons, "ostra-Ostra", "png bytes");
    EXPECT_EQ(icon, icons + "/ostra-Ostra.png");
    EXPECT_EQ(ReadFile(icon), "png bytes");
    EXPECT_EQ(WriteEntryIcon(icons, "ostra-Ostra", {}), QString());  // no picture, no file

    // The last argument becomes StartupWMClass, which ties the entry to the window class the
    // launcher sets.
    ASSERT_TRUE(
        WriteMenuEntry(apps, "ostra-Ostra", "/games/a/Ostra.exe", "Ostra", icon, "ostra-Ostra"));
    const QString path = apps + "/ostra-Ostra.desktop";
    EXPECT_TRUE(ReadFile(path).contains("\nStartupWMClass=ostra-Ostra\n"));
    // The launcher moved: the menu entry is its own and follows it.
    ASSERT_TRUE(WriteMenuEntry(apps, "ostra-Ostra", "/games/b/Ostra.exe", "Ostra", icon));
    EXPECT_EQ(DesktopEntryExecTarget(QString::fromUtf8(ReadFile(path))), "/games/b/Ostra.exe");
    // Rewriting replaced the same file, so the folder still holds a single entry.
    EXPECT_EQ(QDir(apps).entryList(QDir::Files), QStringList{"ostra-Ostra.desktop"});
}
