// The lock a hand-over script waits on: held from the call until the process ends, by this
// process alone (programs it starts do not inherit it).
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "platform/exit_lock.h"
#include "support/temp_dir.h"

using namespace ostra;

TEST(ExitLock, HeldUntilTheProcessEndsAndNotInherited) {
    test::TempDir dir;
    const QString lock = dir.file("hand over.lock");
    QString why;
    ASSERT_TRUE(platform::HoldLockUntilExit(lock, &why)) << why.toStdString();
    EXPECT_EQ(QFile::permissions(lock) & (QFile::ReadOther | QFile::ReadGroup), 0);
    // A script asking for it now is told it is taken...
    QProcess script;
    script.start("flock", {"-n", lock, "true"});
    ASSERT_TRUE(script.waitForFinished(30000));
    EXPECT_NE(script.exitCode(), 0);
    // ...and a second hold fails, with a reason.
    EXPECT_FALSE(platform::HoldLockUntilExit(lock, &why));
    EXPECT_FALSE(why.isEmpty());
    // A program started by this process gets no copy of the lock: only the launcher holds it.
    QProcess child;
    child.start("sh", {"-c", "ls -l /proc/$$/fd"});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_FALSE(child.readAllStandardOutput().contains("hand over.lock"));
    // A lock made in a folder that cannot take it is an error, not a crash.
    EXPECT_FALSE(platform::HoldLockUntilExit(dir.file("missing/x.lock"), &why));
}
