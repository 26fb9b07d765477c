// One file of a download run: a package (or the security kit) fetched into the game folder by
// transfer passes that resume where the last one broke off, also across starts of the launcher
// (validated with If-Range), checked against the published size and digest when there is one,
// then unpacked, with one more try for a pass that failed. Its progress counters are read by the
// display timer on the main thread while the worker writes them.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <optional>

#include "platform/http_download.h"
#include "update/client_version.h"

namespace ostra::update {

enum TFileType : quint8 { ftBase, ftSelf, ftZip, ftRar, ft7z };

// dMoveFile and dInOne are never entered: files are unpacked in place.
enum TDownLoadStep : quint8 { dDownLoad, dMoveFile, dUnZipFile, dInOne };

// Removes the unpacker's own temporary files (".ostra-part-*", ".ostra-link-*") that a killed
// run left below `folder`; links to folders are not followed. Returns how many went.
int RemoveLeftoverParts(const QString& folder);

class TDownLoadFile {
  public:
    virtual ~TDownLoadFile() = default;

    // Transfer passes until the document has ended, then the check and the unpack; at most two
    // passes in all unless the first unpack fails after a one-pass transfer. A file that does not
    // match its published digest is fetched once more from the start, then given up unpacked.
    // Throws std::runtime_error when a transfer gets no usable answer; a transfer that breaks
    // off is resumed instead.
    void DownLoad();
    // Honoured between passes and between the blocks of an unpack.
    void Stop() { FStop = true; }

    // One transfer pass into `fileName`, with resume from its present size when asked.
    void HttpDownLoad(const QString& url, const QString& fileName, bool resume);
    // Unpacks a ZIP archive into `destFolder` for the game type in FGameType. False when the
    // archive cannot be read, or an entry was refused, damaged or not written.
    virtual bool UnZipFile(const QString& archivePath, const QString& destFolder);

    // Keeps a partial FFullName from an earlier start for resuming when it was begun from the
    // same address and its server gave a validator, and both it and its note are plain files of
    // our own that nobody else may write; otherwise removes them, so a package of some other
    // run, or bytes someone else planted, are never continued or unpacked.
    void KeepOrDiscardPartial();
    // The file that remembers where FFullName came from: FFullName + ".ostra-resume".
    QString ResumeNotePath() const { return FFullName + QStringLiteral(".ostra-resume"); }

    TFileType FFileType = ftBase;
    QString FFileName;  // shown in the progress text
    QString FFilePath;  // unpacked into
    QString FFullName;  // the archive on disk
    QString FUrl;
    std::atomic<bool> FFinish{false};
    int FDownLoadCount = 0;  // transfer passes and repeated unpack passes
    std::atomic<bool> FStop{false};
    // Bytes while transferring (the remaining part when resuming), percent while unpacking.
    std::atomic<qint64> FWorkCountMax{0};
    std::atomic<qint64> FWorkCountCur{0};
    std::atomic<TDownLoadStep> FDownLoadStep{dDownLoad};
    bool FDownFinish = false;  // the document has ended

    // The run's game type ("vn25D" unpacks every entry and skips the name repair) and the
    // launcher's application name, which the name repair leaves alone.
    QString FGameType;
    QString FAppName;

    // The published size and SHA-256; without it the file is taken as it comes.
    std::optional<FileDigest> FExpected;
    // The archive is removed once unpacked (a package of the game folder); else it stays.
    bool FDeleteWhenUnpacked = false;
    // Set when the file failed its check twice: why, for the player.
    QString FCheckFailure;
    // No byte for this long ends a transfer pass; tests make it short.
    int FIdleTimeoutMs = platform::kDownloadIdleTimeoutMs;
    // Why the last transfer of the file failed, in the player's words; empty when it did not.
    QString FTransferFailure;

  private:
    bool MatchesExpected();
    void Discard();
    void SaveResumeNote() const;

    QByteArray validator_;  // of the answer that began FFullName
    QByteArray sha256_;     // of FFullName after the last complete pass
    bool refetched_ = false;
};

}  // namespace ostra::update
