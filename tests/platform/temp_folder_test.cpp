#include <QDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/temp_folder.h"
#include "support/temp_dir.h"

using namespace ostra::platform;

TEST(TempFolder, NeverAFolderOthersCanWrite) {
    ostra::test::TempDir dir;
    const QString shared = dir.file("shared"), own = dir.file("own");
    QDir().mkpath(shared);
    QDir().mkpath(own);
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    ::chmod(QFile::encodeName(own).constData(), 0700);
    EXPECT_FALSE(IsPrivateFolder(shared));
    EXPECT_TRUE(IsPrivateFolder(own));
    EXPECT_FALSE(IsPrivateFolder(dir.file("missing")));

    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(own));
    EXPECT_EQ(UserTempFolder(), own + u'/');
    qputenv("TMPDIR", QFile::encodeName(shared));
    const QString fallback = UserTempFolder();
    EXPECT_NE(fallback, shared + u'/');
    EXPECT_TRUE(IsPrivateFolder(fallback));
    qputenv("TMPDIR", saved);
}
