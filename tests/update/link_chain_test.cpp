// Links are checked against where they really land: a link reached through links extracted
// before it, or whose target walks through them, must not lead out of the destination.
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "update/archive_tools.h"
#include "update/zip_extract.h"

using namespace ostra::update;
using ostra::test::TempDir;
using ostra::test::ZipItem;

// Each case writes a ZIP of folders, files and links, unpacks every entry into `game/dest`, and
// counts the refused entries. In the first case `a` points at the destination itself, so `a/l`
// lands there and `../x` from there reaches `game/x`. In the fourth case `later` does not exist
// yet when `l` is checked.
TEST(LinkChains, RefusedWhenTheRealPlaceLeadsOut) {
    struct Case {
        const char* name;
        QList<ZipItem> items;
        int refused;
    };
    const Case cases[] = {
        {"a link to the folder, then a link below it climbing one level",
         {{"a", ".", ZipItem::Symlink}, {"a/l", "../x", ZipItem::Symlink}},
         1},
        {"a target that climbs after passing through a link to the folder",
         {{"a", ".", ZipItem::Symlink}, {"e", "a/../x", ZipItem::Symlink}},
         1},
        {"a chain of two links ending above the folder",
         {{"d", "sub", ZipItem::Folder},
          {"a", "d/..", ZipItem::Symlink},
          {"b", "a/../escape", ZipItem::Symlink}},
         1},
        {"a name not there yet, then a climb (a later link could be anything)",
         {{"l", "later/..", ZipItem::Symlink}, {"later", ".", ZipItem::Symlink}},
         1},
        {"links that stay inside",
         {{"d/e", "deep", ZipItem::File},
          {"a", "d", ZipItem::Symlink},
          {"b", "a/e", ZipItem::Symlink},
          {"c", "a/../d/e", ZipItem::Symlink},
          {"d/f", "e", ZipItem::Symlink}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString zip = dir.file("links.zip");
        ostra::test::WriteZip(zip, c.items);
        const UnZipReport report = UnZipArchive(zip, dir.file("game/dest"), {.extractAll = true});
        EXPECT_TRUE(report.opened);
        EXPECT_EQ(report.refused.size(), c.refused) << report.refused.join('\n').toStdString();
        // Whatever was written, nothing below the destination resolves outside it.
        const QString root = QFileInfo(dir.file("game/dest")).canonicalFilePath();
        // Only entries directly below the destination are looked at.
        for (const QString& name :
             QDir(dir.file("game/dest"))
                 .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const QFileInfo info(dir.file("game/dest/") + name);
            if (!info.isSymLink())
                continue;
            const QString real = info.canonicalFilePath();
            EXPECT_TRUE(real.isEmpty() || real == root || real.startsWith(root + '/'))
                << name.toStdString() << " -> " << real.toStdString();
        }
        // `game/x` is where the escaping targets lead, so nothing may have been created there.
        EXPECT_FALSE(QFileInfo::exists(dir.file("game/x")));
    }
}
