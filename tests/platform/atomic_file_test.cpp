// The launcher's own files (environment file, version file, settings) are written in place of a
// link, never through it, with the permission bits asked for.
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/atomic_file.h"
#include "support/temp_dir.h"

using namespace ostra;
using test::ReadFile;
using test::TempDir;

namespace {

int ModeOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return int(st.st_mode & 07777);
}

}  // namespace

TEST(AtomicFile, ALinkInThePlaceIsReplacedNotFollowed) {
    struct Case {
        const char* name;
        const char* linkTarget;  // relative to the game folder
    };
    for (const Case& c : {Case{"to a file outside", "../outside/secret"},
                          Case{"to a missing file outside", "../outside/new"},
                          Case{"to a file inside", "other.json"}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("outside/secret", "keep me");
        dir.write("game/other.json", "other");
        ASSERT_TRUE(QFile::link(c.linkTarget, dir.file("game/env.json")));
        QString error;
        ASSERT_TRUE(platform::WriteFileAtomically(dir.file("game/env.json"), "token", &error))
            << error.toStdString();
        EXPECT_FALSE(QFileInfo(dir.file("game/env.json")).isSymLink());
        EXPECT_EQ(ReadFile(dir.file("game/env.json")), "token");
        EXPECT_EQ(ReadFile(dir.file("outside/secret")), "keep me");
        EXPECT_FALSE(QFile::exists(dir.file("outside/new")));
        EXPECT_EQ(ReadFile(dir.file("game/other.json")), "other");
    }
}

TEST(AtomicFile, PermissionBits) {
    TempDir dir;
    const QString secret = dir.file("env.json");
    ASSERT_TRUE(platform::WriteFileAtomically(secret, "a", nullptr, 0600));
    EXPECT_EQ(ModeOf(secret), 0600);
    // A file written again keeps its bits unless others are asked for.
    const QString plain = dir.write("version.txt", "1");
    ::chmod(QFile::encodeName(plain).constData(), 0640);
    ASSERT_TRUE(platform::WriteFileAtomically(plain, "2"));
    EXPECT_EQ(ModeOf(plain), 0640);
    ASSERT_TRUE(platform::WriteFileAtomically(plain, "3", nullptr, 0600));
    EXPECT_EQ(ModeOf(plain), 0600);
    // A folder in the way is an error, not a write below it.
    QString error;
    EXPECT_FALSE(platform::WriteFileAtomically(dir.file(""), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}
