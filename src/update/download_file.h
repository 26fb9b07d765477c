// One file of a download run: a package (or the security kit) fetched into the game folder by
// transfer passes that resume where the last one broke off, then unpacked, with one more try
// for a pass that failed. Its progress counters are read by the display timer on the main thread
// while the worker writes them.
#pragma once

#include <QString>

#include <atomic>

namespace ostra::update {

enum TFileType : quint8 { ftBase, ftSelf, ftZip, ftRar, ft7z };

// dMoveFile and dInOne are never entered: files are unpacked in place.
enum TDownLoadStep : quint8 { dDownLoad, dMoveFile, dUnZipFile, dInOne };

class TDownLoadFile {
  public:
    virtual ~TDownLoadFile() = default;

    // Transfer passes until the document has ended, then the unpack; at most two passes in all
    // unless the first unpack fails after a one-pass transfer. Throws std::runtime_error when a
    // transfer gets no usable answer; a transfer that breaks off is resumed instead.
    void DownLoad();
    // Honoured between passes.
    void Stop() { FStop = true; }

    // One transfer pass into `fileName`, with resume from its present size when asked.
    void HttpDownLoad(const QString& url, const QString& fileName, bool resume);
    // Unpacks a ZIP archive into `destFolder` for the game type in FGameType. False when the
    // archive cannot be read, or an entry was refused, damaged or not written.
    virtual bool UnZipFile(const QString& archivePath, const QString& destFolder);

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
};

}  // namespace ostra::update
