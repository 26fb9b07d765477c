// TRAR: the RAR component behind the launcher's update tools. It lists an archive (an entry
// report per entry through fOnListFile) and extracts it with or without the stored folders,
// never overwriting an existing file unless fOnReplace says so, and never writing outside the
// destination. RAR is read through libarchive, linked in, so there is no library to load.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "update/rar_headers.h"

namespace ostra::update {

class ArchiveReader;
struct ArchiveEntry;

enum TRAROperation { roLoadDLL, roOpenArchive, roCloseArchive, roListFiles, roExtract, roTest };
enum TRARReplaceAction { rrCancel, rrOverwrite, rrSkip };

// Result codes handed to fOnError and fOnFileProcessed: the published RAR interface's own
// numbers, plus the two of this component.
namespace rar_code {
inline constexpr int kSuccess = 0;
inline constexpr int kEndArchive = 10;
inline constexpr int kBadData = 12;
inline constexpr int kBadArchive = 13;
inline constexpr int kUnknownFormat = 14;
inline constexpr int kEOpen = 15;  // also: a volume is missing
inline constexpr int kECreate = 16;
inline constexpr int kEWrite = 19;
inline constexpr int kUnknown = 21;  // also: stopped by Abort
inline constexpr int kMissingPassword = 22;
inline constexpr int kBadPassword = 24;
inline constexpr int kNoReader = 99;      // libarchive was built without RAR
inline constexpr int kUnsafeEntry = 100;  // refused: would leave the destination
}  // namespace rar_code

struct TRARProgressInfo {
    qint64 FileBytesDone = 0;
    qint64 FileBytesTotal = 0;
    QString FileName;
    qint64 ArchiveSizeDone = 0;
    qint64 ArchiveSizeTotal = 0;
};

struct TRARFileItem {
    QByteArray FileName;  // the name in the ANSI code page
    QString FileNameW;    // stored name, '/' between folders
    qint64 CompressedSize = 0;
    qint64 UnCompressedSize = 0;
    QString HostOS;          // "DOS", "IBM OS/2", "Windows", "Unix" or "unknown"
    QString CRC32;           // lower-case hexadecimal, no leading zeros
    quint32 Attributes = 0;  // 0x10 for folders
    QString Comment;
    QDateTime Time;
    int CompressionStrength = 0;  // method: 0x30 stored ... 0x35 best
    int ArchiverVersion = 0;      // version needed to extract, times ten
    bool Encrypted = false;
    bool Folder = false;  // Attributes are the stored ones, which differ between host systems
};

struct TRARReplaceData {
    QString FileName;
    qint64 Size = 0;
    QDateTime Time;
};

struct TRARArchiveInformation {
    bool fOpened = false;
    QString fFileName;
    int fArchiverMajorVersion = 0;
    int fArchiverMinorVersion = 0;
    qint64 fDictionarySize = 0;
    bool fEncryption = false;
    bool fSolid = false;
    QString fHostOS;
    int fTotalFiles = 0;
    qint64 fCompressedSize = 0;
    qint64 fUnCompressedSize = 0;
    bool fHeaderEncrypted = false;
    bool fMultiVolume = false;
    bool fArchiveComment = false;
    bool fFileComment = false;
    QString fComment;  // left empty: comments are stored packed, libarchive does not unpack them
    bool fSigned = false;
    bool fLocked = false;
    bool fRecovery = false;
    bool fSFX = false;
};

class TRAR {
  public:
    TRAR();
    ~TRAR();
    TRAR(const TRAR&) = delete;
    TRAR& operator=(const TRAR&) = delete;

    // Lists the archive: fOnListFile gets every entry in archive order. True when opening,
    // reading the archive information and every header succeeded.
    bool OpenFile(const QString& fileName);
    // Extracts into `destPath`, with the stored folders or flat. With `names`, only entries whose
    // name is listed or whose destination path matches one of the masks. True when every entry
    // was extracted or skipped; refused, damaged or unwritable entries make it false.
    bool Extract(const QString& destPath, bool restoreFolders, const QStringList& names = {});
    void Abort() { fAbort = true; }
    bool isArchiveOpen() const;
    const TRARArchiveInformation& ArchiveInformation() const { return fArchiveInformation; }

    // Handlers, all optional.
    std::function<void(int code, TRAROperation operation, const QString& detail)> fOnError;
    std::function<void(const TRARFileItem& item)> fOnListFile;
    // Asked for a password for `fileName`; false cancels.
    std::function<bool(const QString& fileName, QString& password)> fOnPasswordRequired;
    // Asked for the path of a missing volume; false or an empty answer gives up on it.
    std::function<bool(const QString& missingVolume, QString& newVolume)> fOnNextVolumeRequired;
    std::function<void(const TRARProgressInfo& progress)> fOnProcess;
    std::function<void(const TRARReplaceData& existing, const TRARReplaceData& incoming,
                       TRARReplaceAction& action)>
        fOnReplace;
    std::function<void(const QString& volume)> fOnVolumeChanged;
    // `operation` 0 skipped, 2 extracted; `result` one of rar_code.
    std::function<void(const QString& name, int result, int operation)> fOnFileProcessed;

    QString Password;  // tried on encrypted entries when set; the launcher never sets it
    bool fReadMVToEnd = true;
    bool fAutoNextVolumeOnList = true;
    bool fForceTestToEnd = true;

  private:
    enum class Mode { List, Extract };
    bool OpenArchiveHandle(Mode mode);
    bool ReadArchiveFlags();
    bool WalkHeaders(Mode mode, const QString& dest, bool restoreFolders, const QStringList& names);
    bool ExtractEntry(const ArchiveEntry& entry, const QString& dest, bool restoreFolders,
                      const QStringList& names);
    bool CheckReplace(const ArchiveEntry& entry, const QString& destName, const QStringList& names);
    TRARFileItem GatherEntry(const ArchiveEntry& entry, const RarEntryFacts* facts);
    const RarEntryFacts* FactsFor(int index, const ArchiveEntry& entry) const;
    bool CloseArchive();
    void ReportError(int code, TRAROperation operation, const QString& detail = {});

    std::unique_ptr<ArchiveReader> RARArchiveInstance;
    TRARArchiveInformation fArchiveInformation;
    bool fAbort = false;
    bool fListing = false;
    qint64 fPackedSizeMVVolume = 0;
    QString FirstFileName;
    TRARProgressInfo fProgressInfo;

    QString archivePath_;
    QStringList volumes_;
    QString missingVolume_;  // the first volume that could not be found, if any
    QList<RarVolumeFacts> volumeFacts_;
    QList<RarEntryFacts> entryFacts_;
};

}  // namespace ostra::update
