// Where an update may write: hostile destinations from a mod list or a signed file, links put in
// the way in the game folder, the files other steps own, and what counts as a program.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "update/destination_guard.h"

using namespace ostra::update;
using ostra::test::TempDir;

// MakeDestinationKey joins folder and file into one slash-separated key below the game folder. It
// drops "." parts, empty parts and separators at the folder's ends. Anything that climbs with
// "..", starts at a root, drive or share, or names no file is refused, with a reason in refusal.
TEST(DestinationGuard, HostileNamesAreRefused) {
    struct Case {
        const char* folder;
        const char* file;
        const char* key;  // null: refused
    };
    // A leading separator is tolerated on the folder ("\\sys") but refused on the file
    // ("\\x.dat"). "C:x.dll" is refused for its drive alone.
    const Case cases[] = {
        {"", "notes.txt", "notes.txt"},
        {"\\", "notes.txt", "notes.txt"},  // the folder itself, as catalogues write it
        {"\\sys", "sys.dat", "sys/sys.dat"},
        {"sys\\", "sys.dat", "sys/sys.dat"},
        {"./data/", "./a//b.dat", "data/a/b.dat"},
        {"", "../.bashrc", nullptr},
        {"..", "authorized_keys", nullptr},
        {"data/../..", "x", nullptr},
        {"", "/etc/passwd", nullptr},
        {"", "\\x.dat", nullptr},
        {"\\\\server\\share", "x", nullptr},
        {"C:\\Windows", "x.dll", nullptr},
        {"", "C:x.dll", nullptr},
        {"data", "", nullptr},
        {"data", ".", nullptr},
        {"", "sub\\..\\..\\x", nullptr},
    };
    for (const Case& c : cases) {
        const DestinationKey key = MakeDestinationKey(c.folder, c.file);
        if (c.key) {
            // refusal carries the reason, printed when an expected key is refused.
            EXPECT_TRUE(key.ok()) << c.folder << " | " << c.file << ": "
                                  << key.refusal.toStdString();
            EXPECT_EQ(key.key, c.key);
        } else {
            EXPECT_FALSE(key.ok())
                << c.folder << " | " << c.file << " -> " << key.key.toStdString();
        }
    }
}

// LinkOnTheWay checks each existing part of the key below the game folder and returns the full
// path of the first symbolic link, or an empty string. Parts that do not exist yet are no
// obstacle.
TEST(DestinationGuard, NoLinkOnTheWay) {
    TempDir dir;
    const QString game = dir.file("game");
    QDir().mkpath(game + "/data/deep");
    QDir().mkpath(dir.file("elsewhere"));
    dir.write("game/data/plain.dat", "x");
    ASSERT_TRUE(QFile::link(dir.file("elsewhere"), game + "/linked"));
    // A dangling link counts too, although its target does not exist.
    ASSERT_TRUE(QFile::link(dir.file("elsewhere/.bashrc"), game + "/data/dangling"));
    ASSERT_TRUE(QFile::link("deep", game + "/data/inside"));  // even one that stays inside
    struct Case {
        const char* key;
        const char* link;  // the link found, relative to the game folder; empty: none
    };
    const Case cases[] = {
        {"data/plain.dat", ""},
        {"data/new/file.dat", ""},
        {"new/folder/file", ""},
        {"linked/authorized_keys", "linked"},
        {"linked", "linked"},
        {"data/dangling", "data/dangling"},
        {"data/inside/x", "data/inside"},
    };
    for (const Case& c : cases) {
        const QString link = LinkOnTheWay(game, c.key);
        // Expected link paths are relative, so they are joined to the game folder before
        // comparing.
        EXPECT_EQ(link, *c.link ? game + "/" + c.link : QString()) << c.key;
    }
}

// OwnedByAnotherStep matches names in any case and only from the top of the game folder:
// data/Game.exe is free while game.EXE is owned. A path below an owned program name is owned too,
// but files inside mod_devo are not.
TEST(DestinationGuard, FilesOfOtherStepsInAnyCase) {
    TempDir dir;
    const QString game = dir.file("game");
    // With this value, Ostra.exe is owned and Ostra.txt is not; the launcher path lies inside the
    // game folder.
    const OwnedFiles owned{"Ostra", game + "/ostra-launcher"};
    struct Case {
        const char* key;
        bool owned;
    };
    const Case cases[] = {
        {"Game.exe", true},
        {"game.EXE", true},
        {"hyOstra3D.exe", true},
        {"Ostra.exe", true},
        {"ostra-launcher", true},
        {"libcocos2d.dll", true},
        {"mod_devo", true},
        {"MOD_LAUNCHER", true},
        {"env.json", true},
        {"mod_devo_version.txt", true},
        {"mod_devo_version.newest", true},
        {"mod_devo_patch.zip", true},
        {"hyOstra3D_Data/StreamingAssets/env.json", true},
        {"Game.exe/inside", true},  // a folder in the program's place
        {"mod_devo/sys.dat", false},
        {"hyOstra3D_Data/level0", false},
        {"data/Game.exe", false},
        {"notes.txt", false},
        {"Ostra.txt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(OwnedByAnotherStep(game, c.key, owned), c.owned) << c.key;
    // A launcher outside the game folder owns nothing in it.
    EXPECT_FALSE(OwnedByAnotherStep(game, "ostra-launcher", {"Ostra", dir.file("ostra-launcher")}));
}

// NameLooksRunnable goes by the name's suffix in any case, including a versioned library such as
// libz.so.1. A bare "exe", or a .so followed by another suffix, does not count.
TEST(DestinationGuard, WhatCountsAsAProgram) {
    for (const char* name :
         {"Game.exe", "tool.SH", "x.dll", "run.bat", "lib/libz.so.1", "a.AppImage"})
        EXPECT_TRUE(NameLooksRunnable(name)) << name;
    for (const char* name : {"notes.txt", "sys/sys.dat", "exe", "shell.dat", "map.so.bak.txt"})
        EXPECT_FALSE(NameLooksRunnable(name)) << name;

    // FileLooksRunnable looks at content and permissions, whatever the name: a #! script, an ELF
    // or MZ header, or an owner execute bit each suffice.
    TempDir dir;
    EXPECT_TRUE(FileLooksRunnable(dir.write("script.txt", "#!/bin/sh\nrm -rf ~\n")));
    // The literal is split after \x7f because E is a hex digit and would otherwise join the
    // escape.
    EXPECT_TRUE(FileLooksRunnable(dir.write("elf.dat", QByteArray("\x7f"
                                                                  "ELF\x02\x01",
                                                                  6))));
    EXPECT_TRUE(FileLooksRunnable(dir.write("pe.dat", "MZ\x90\x00")));
    const QString marked = dir.write("marked.dat", "plain");
    QFile::setPermissions(marked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(FileLooksRunnable(marked));
    EXPECT_FALSE(FileLooksRunnable(dir.write("notes.txt", "Operator notes")));
    // A missing file counts as not runnable.
    EXPECT_FALSE(FileLooksRunnable(dir.file("missing")));

    // Only the https scheme passes, in either case; empty text does not.
    EXPECT_TRUE(IsHttpsAddress("https://example.org/a.exe"));
    EXPECT_TRUE(IsHttpsAddress("HTTPS://example.org/a.exe"));
    EXPECT_FALSE(IsHttpsAddress("http://example.org/a.exe"));
    EXPECT_FALSE(IsHttpsAddress("ftp://example.org/a.exe"));
    EXPECT_FALSE(IsHttpsAddress(""));
}
