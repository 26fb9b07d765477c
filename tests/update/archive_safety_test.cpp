// The destination checks: entry names, link targets, links already in the destination, and the
// file masks used to pick entries.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "update/archive_safety.h"
#include "update/name_mask.h"

using namespace ostra::update;
using ostra::test::TempDir;

// Names are split on both slash kinds, with empty and "." parts dropped. A part such as "a..b" is
// kept as it is. Any ".." part is refused, even when it would stay inside ("a/.."), and so are
// names that are rooted or carry a drive letter. A refused name has no parts, while "./" gives no
// parts and is not refused.
TEST(ArchiveSafety, EntryNames) {
    struct Case {
        const char* name;
        QStringList parts;
        bool refused;
    };
    const Case cases[] = {
        {"data/map.bin", {"data", "map.bin"}, false},
        {"data\\sub\\x.dll", {"data", "sub", "x.dll"}, false},
        {"./a//b/./c", {"a", "b", "c"}, false},
        {"dir/", {"dir"}, false},
        {"./", {}, false},
        {"a..b/..c", {"a..b", "..c"}, false},
        {"../evil", {}, true},
        {"a/../../evil", {}, true},
        {"a/..", {}, true},
        {"..\\evil.dll", {}, true},
        {"/etc/passwd", {}, true},
        {"\\Windows\\x", {}, true},
        {"C:\\Windows\\x", {}, true},
        {"c:evil", {}, true},
    };
    for (const Case& c : cases) {
        const EntryName n = CheckEntryName(QString::fromUtf8(c.name));
        EXPECT_EQ(n.refused(), c.refused) << c.name;
        EXPECT_EQ(n.parts, c.parts) << c.name;
    }
}

// Each target is judged from the link's folder. "../../file.txt" from a/b climbs only to the top
// and stays inside. "../../a/file" from a goes above the top before it comes back, so it is
// refused. A reason is given exactly when the target is refused.
TEST(ArchiveSafety, LinkTargets) {
    struct Case {
        QStringList link;
        const char* target;
        bool inside;
    };
    const Case cases[] = {
        {{"link"}, "file.txt", true},
        {{"a", "b", "link"}, "../../file.txt", true},
        {{"a", "link"}, "./b/../c", true},
        {{"link"}, "../outside", false},
        {{"a", "link"}, "../../outside", false},
        {{"a", "link"}, "../../a/file", false},  // climbs out before coming back
        {{"link"}, "/etc/passwd", false},
        {{"link"}, "..\\..\\x", false},
        {{"link"}, "", false},
    };
    for (const Case& c : cases) {
        QString target = QString::fromUtf8(c.target);
        QString why;
        EXPECT_EQ(LinkTargetStaysInside(c.link, &target, &why), c.inside) << c.target;
        EXPECT_EQ(why.isEmpty(), c.inside) << c.target;
    }
}

TEST(ArchiveSafety, FoldersAreMadeOnlyInside) {
    TempDir dir;
    const QString dest = dir.file("dest");
    const QString outside = dir.file("outside");
    QDir().mkpath(dest);
    QDir().mkpath(outside);
    // The link "out" leads outside the destination. The link "in" is made before dest/real exists
    // and resolves once that folder is created.
    QFile::link(outside, dest + "/out");
    QFile::link(dest + "/real", dest + "/in");
    QDir().mkpath(dest + "/real");
    dir.write("dest/file", "x");

    QString why;
    EXPECT_EQ(MakeFoldersInside(dest, {"a", "b"}, &why), FolderResult::Made);
    EXPECT_TRUE(QDir(dest + "/a/b").exists());
    EXPECT_EQ(MakeFoldersInside(dest, {"in", "sub"}, &why), FolderResult::Made);
    EXPECT_TRUE(QDir(dest + "/real/sub").exists());

    // Going through a link that leaves the destination is reported as LeadsOut, and no folder is
    // made outside. A plain file in the path ends in Failed, with a reason.
    EXPECT_EQ(MakeFoldersInside(dest, {"out", "sub"}, &why), FolderResult::LeadsOut);
    EXPECT_FALSE(QDir(outside + "/sub").exists());
    EXPECT_EQ(MakeFoldersInside(dest, {"file", "sub"}, &why), FolderResult::Failed);
    EXPECT_FALSE(why.isEmpty());
}

// "*.*" matches names without a dot, such as README. Letter case is ignored, "?" matches exactly
// one character, an empty mask matches nothing, and "*" matches an empty name.
TEST(NameMask, WindowsRules) {
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    };
    const Case cases[] = {
        {"Game.exe", "*.*", true},
        {"README", "*.*", true},
        {"data.v2/readme", "*.*", true},
        {"data/map.bin", "*.bin", true},
        {"/dest/sub/X.DLL", "*.dll", true},
        {"a.txt", "?.txt", true},
        {"ab.txt", "?.txt", false},
        {"a.txt", "*.bin", false},
        {"a.txt", "a.txt", true},
        {"a.txt", "", false},
        {"", "*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesMask(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.matches)
            << c.name << " / " << c.mask;
}
