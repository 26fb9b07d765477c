// Unpacking the game client's packages and the security kit: the archive work behind
// TDownLoadFile.UnZipFile. Entries keep their stored folders and permissions and always replace
// what is on disk; an entry that would leave the destination is refused and reported, the rest
// still extracted. UnZipFile is meant to be
//   UnZipArchive(archive, dest, UnZipOptionsForGameType(g_sGameType),
//                [this](int percent) { FWorkCountMax = 100; FWorkCountCur = percent; }).ok()
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace ostra::update {

struct UnZipOptions {
    // Every entry; on for the 2.5D client only. Otherwise the entries that match the reader's
    // file list are taken: the mask "*.*" and the name of the archive's last entry, and "*.*"
    // matches every name, as on Windows.
    bool extractAll = false;
    // Asked between entries and between the blocks of one: the launcher is closing. The entry
    // in hand is dropped (what was there stays) and the unpack ends with an error.
    const std::atomic<bool>* stop = nullptr;
    // The bytes free below a folder, -1 when unknown; the file system's when not set (tests
    // set it to play a small disk).
    std::function<qint64(const QString& folder)> freeSpace = nullptr;
};

// An entry that unpacks to more than this is bounded by kMaxRatio.
inline constexpr qint64 kRatioCheckedFrom = qint64(1) << 20;
inline constexpr qint64 kMaxRatio = 1000;

// Why the archive must not be unpacked into `destFolder` at all: its directory cannot be read,
// an entry of more than 1 MiB unpacks to more than 1000 times its packed size, or all entries
// together need more than the free space. Empty when it may.
QString UnpackBoundRefusal(const QString& archivePath, const QString& destFolder,
                           const UnZipOptions& options);
// extractAll for game type "vn25D".
UnZipOptions UnZipOptionsForGameType(const QString& gameType);

struct UnZipReport {
    bool opened = false;  // the archive could be opened as a ZIP
    int extracted = 0;
    QStringList refused;  // "name: reason", entries that would leave the destination
    QStringList failed;   // "name: reason", damaged, encrypted or unwritable entries
    QString error;        // why the archive could not be read (at all, or any further)
    bool ok() const { return opened && error.isEmpty() && refused.isEmpty() && failed.isEmpty(); }
};

// Told 0 when an entry starts and its percent written as it goes, up to 100: the total is
// always 100. Runs on the caller's thread.
using UnZipProgress = std::function<void(int percent)>;

// The destination folder is created when missing. A file that fails leaves what was there
// before untouched and no partial file behind.
UnZipReport UnZipArchive(const QString& archivePath, const QString& destFolder,
                         const UnZipOptions& options, const UnZipProgress& progress = {});

struct ZipListEntry {
    QString name;
    qint64 size = 0;
    qint64 packedSize = -1;  // -1 when the directory cannot tell
    bool folder = false;
    bool encrypted = false;
};
struct ZipListing {
    bool opened = false;
    QString error;  // why the listing stopped early, if it did
    QList<ZipListEntry> entries;
};
// The entries in the order the reader unpacks them.
ZipListing ListZipArchive(const QString& archivePath);

}  // namespace ostra::update
