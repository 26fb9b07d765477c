// The files the launcher writes for itself and for the client (settings, server-list cache,
// environment file) when the disk is full or the folder cannot take a file: each write reports
// the failure and leaves the old file whole, with nothing half-written beside it.
#include <QDir>

#include <gtest/gtest.h>

#include <functional>

#include "launch/environment_file.h"
#include "launch/settings_file.h"
#include "support/fault_support.h"
#include "support/temp_dir.h"

using namespace ostra;
using test::ReadFile;
using test::TempDir;

namespace {

struct Writer {
    const char* name;
    // Writes a new version of the file (far more than the full disk takes).
    std::function<bool(const QString& path, QString* error)> write;
};

const QString kLong = QString(4000, u'长');

const Writer kWriters[] = {
    {"settings file",
     [](const QString& path, QString* error) {
         state::TLauncherState s;
         s.login.g_sLoginAccount = kLong;
         return launch::WriteSettingsFile(path, s, error);
     }},
    {"server-list cache",
     [](const QString& path, QString* error) {
         state::TSettingsState settings;
         settings.g_sServerListCache = kLong;
         return launch::SaveServerListCache(path, settings, error);
     }},
    {"environment file",
     [](const QString& path, QString* error) {
         return launch::WriteEncryptedJson(path, u"{\"a\":\"" + kLong + u"\"}", error);
     }},
};

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

TEST(WriteFaults, AFullDiskKeepsTheOldFileAndLeavesNoPart) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        const QString path = dir.write("file", "the old file, whole");
        QString error;
        bool written = true;
        {
            test::DiskFull full(1024);
            written = w.write(path, &error);
        }
        EXPECT_FALSE(written);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(ReadFile(path), "the old file, whole");
        EXPECT_EQ(Entries(dir.path()), QStringList{"file"});
        // With room again the same write goes through.
        EXPECT_TRUE(w.write(path, &error));
        EXPECT_GT(ReadFile(path).size(), 1024);
        EXPECT_EQ(Entries(dir.path()), QStringList{"file"});
    }
}

TEST(WriteFaults, AFolderThatCannotTakeTheFileIsReported) {
    // A file stands where the folder should be: refused for root as for anyone.
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        const QString blocker = dir.write("folder", "a file, not a folder");
        QString error;
        EXPECT_FALSE(w.write(blocker + "/file", &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(ReadFile(blocker), "a file, not a folder");
        EXPECT_EQ(Entries(dir.path()), QStringList{"folder"});
    }
}
