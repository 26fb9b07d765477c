#include <QDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

TEST(TempFolder, ATakenFolderGivesAFreshPrivateOneNeverTheWorkingFolder) {
    ostra::test::TempDir dir;
    const QByteArray savedTmp = qgetenv("TMPDIR"), savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const QString base = dir.file("tmp");
    QDir().mkpath(base);
    const QString name = QStringLiteral("ostra-%1").arg(::geteuid());
    // Another user's folder stands for one that is not private: here, open to everyone.
    QDir().mkpath(base + "/" + name);
    ::chmod(QFile::encodeName(base + "/" + name).constData(), 0777);
    // A link named like one of ours, to a private folder, is not ours either.
    QDir().mkpath(dir.file("elsewhere"));
    ::chmod(QFile::encodeName(dir.file("elsewhere")).constData(), 0700);
    ::symlink(QFile::encodeName(dir.file("elsewhere")).constData(),
              QFile::encodeName(base + "/" + name + "-aaaaaa").constData());

    const QString first = UserTempFolderIn(base);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.startsWith(base + "/" + name + "-")) << first.toStdString();
    EXPECT_NE(first, base + "/" + name + "-aaaaaa/");
    EXPECT_TRUE(IsPrivateFolder(first));
    EXPECT_TRUE(first.endsWith(u'/'));
    // The next start finds the same one, so one user's lock and scripts stay in one place.
    EXPECT_EQ(UserTempFolderIn(base), first);
    EXPECT_EQ(QDir(base).entryList({name + "-*"}, QDir::Dirs | QDir::NoSymLinks).size(), 1);

    // The runtime folder spelled with a doubled '/' comes back cleaned.
    QDir().mkpath(dir.file("run"));
    ::chmod(QFile::encodeName(dir.file("run")).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.file("run") + "//"));
    EXPECT_EQ(UserTempFolderIn(base), dir.file("run") + "/");
    EXPECT_EQ(RuntimeFolder(), dir.file("run") + "/");

    qputenv("TMPDIR", savedTmp);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
}
