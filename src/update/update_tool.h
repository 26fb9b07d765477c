// The update tools: each fetches one configured file (a catalogue update item) from its kind of
// source, decides whether the copy on disk needs replacing, checks the download against the
// item's digest and installs it below the launcher's folder, unpacking RAR archives first.
// Everything runs on the main thread; transfers keep the windows painting while they wait.
#pragma once

#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "catalogue/server_items.h"
#include "platform/http_client.h"
#include "platform/http_download.h"
#include "update/destination_guard.h"

namespace ostra::update {

using catalogue::TUpdateItem;

using TUpdateEvent = std::function<void(TUpdateItem& UpdateItem)>;
using TPrintEvent = std::function<void(TUpdateItem& UpdateItem, const QString& Value)>;
using TProgressEvent =
    std::function<void(TUpdateItem& UpdateItem, qint64 AllSize, qint64 APosition)>;
using TUpdateItemEvent = std::function<void(TUpdateItem& UpdateItem, qint64 AllSize)>;
using TCheckNeedUpdateEvent = std::function<void(TUpdateItem& UpdateItem, bool& Need)>;

struct TUpdateToolServices {
    platform::IHttpClient* http = nullptr;  // page requests
    // The two outside hosts the share and album pages lead to (build configuration).
    QString cloudDriveHost;
    QString albumHost;
    // No byte for this long ends a transfer; tests make it short.
    int idleTimeoutMs = platform::kDownloadIdleTimeoutMs;
};
// 0755 for a program (see IsProgramFile), else 0644: how an installed item is marked.
QFileDevice::Permissions ItemPermissions(const QString& path);
// A program by its name (.exe, .sh, .bat, .cmd, .com) or its first bytes (ELF, "#!", "MZ").
bool IsProgramFile(const QString& path);

// The services with the hosts of the build configuration.
TUpdateToolServices DefaultToolServices(platform::IHttpClient* http);

class TUpdateTool {
  public:
    // The tool for the item's kind; none for a kind without one.
    static std::unique_ptr<TUpdateTool> CreateTool(TUpdateItem& item,
                                                   const TUpdateToolServices& services);

    TUpdateTool(TUpdateItem& item, TUpdateToolServices services);
    virtual ~TUpdateTool();
    TUpdateTool(const TUpdateTool&) = delete;
    TUpdateTool& operator=(const TUpdateTool&) = delete;

    virtual qint64 GetSize() const = 0;
    // Resolves the real download address (share and album tools).
    virtual void Prepare() {}
    // Fetches into TempFileName(); true on success.
    virtual bool DoDownload() = 0;

    // True when the item must be fetched: the handler decides when one is set; otherwise a
    // missing target, or one whose MD5 differs from the item's (in any letter case).
    bool CheckNeedUpdate();
    // Check, prepare, fetch, verify and install, with the status texts.
    void Download();
    // Installs the download. False when it does not match the item's digest or an archive
    // could not be unpacked whole: nothing is installed then. True with nothing to install.
    bool Setup();
    // Unpacks the download into a fresh folder without installing it and adds the paths of
    // the unpacked files (or of the download itself) to `files`.
    void ExtractFiles(QStringList& files);
    void DeleteFile();

    // The item's target folder and file below the home path. Throw std::runtime_error when
    // the item's path or name would lead outside it.
    QString FullPath() const;
    QString FullName() const;
    // The item's file as a '/'-separated path below the home path ("sys/sys.dat"), the name the
    // signed version file lists it by; refused when it would lead outside.
    DestinationKey Destination() const;
    // The places a download may come from, known once Prepare has run.
    virtual QStringList SourceAddresses() const { return {FUpdateItem.FUrl}; }

    void SetHomePath(const QString& path);
    void SetResourcePath(const QString& path);
    QString HomePath() const { return FHomePath; }
    QString TempFileName() const { return FTempFileName; }
    QString ExtractPath() const { return FExtractPath; }
    TUpdateItem& UpdateItem() { return FUpdateItem; }

    TUpdateEvent OnBegin, OnEnd;
    TPrintEvent OnPrint;
    TProgressEvent OnProgress;
    TCheckNeedUpdateEvent OnCheckNeedUpdateEvent;
    // Asked after the download and before anything of it is installed: why it must not be (the
    // operator's signature does not cover it), or empty to go on.
    std::function<QString(TUpdateItem& item, const QString& downloadedFile)> OnCheckDownload;
    // Asked once the sources are known and before anything of the item is fetched, with its
    // destination below the home path: why it must not be fetched (not signed for that place,
    // not over https), or empty to go on.
    std::function<QString(TUpdateItem& item, const QString& key, const QStringList& sources)>
        OnCheckBeforeDownload;
    // Asked for every file the item is about to write (its own, or each of its archive), with
    // the place below the home path and the file that would go there: why it must not be
    // written, or empty. Links on the way are refused whatever it says.
    std::function<QString(TUpdateItem& item, const QString& key, const QString& source)>
        OnCheckDestination;
    bool DeleteTempFile = true;
    // The download's size when it is known beforehand (signed), else -1: a transfer that brings
    // more is refused.
    qint64 FKnownSize = -1;
    // Asked once the item may be fetched, with its destination below the home path: the size
    // the operator signed for it, or -1 when none is known.
    std::function<qint64(const QString& key)> OnKnownSize;

  protected:
    void Print(const QString& text);
    // Lists the RAR download and extracts it into a fresh folder below the temporary folder.
    // True when both went through; FFileList then holds the files' names.
    bool UnpackArchive();
    // The folder rule with "$" and "./" resolved, still relative to the home path.
    QString FolderText() const;
    // Why `source` may not be written to `key` below the home path, or empty.
    QString PlaceRefusal(const QString& key, const QString& source);

    TUpdateItem& FUpdateItem;
    TUpdateToolServices services_;
    QString FExtractPath;
    QString FTempFileName;
    QStringList FFileList;
    bool FFileISOk = false;
    QString FHomePath;
    QString FResourcePath;
    QString FRefusal;  // why Setup installed nothing, when a place was refused
};

class THttpUpdateTool : public TUpdateTool {
  public:
    THttpUpdateTool(TUpdateItem& item, TUpdateToolServices services);
    qint64 GetSize() const override { return FAllSize; }
    bool DoDownload() override;
    QStringList SourceAddresses() const override { return {FAddress}; }

  protected:
    QString FAddress;  // where the client fetches from; the share tools resolve it
    qint64 FAllSize = 0;
    qint64 FPosition = 0;
    bool FDocEnded = false;
};

// An FTP source is configured by some operators, but this launcher has no FTP transfer: such
// an item always ends as failed.
class TFtpUpdateTool : public TUpdateTool {
  public:
    using TUpdateTool::TUpdateTool;
    qint64 GetSize() const override { return 0; }
    bool DoDownload() override { return false; }
};

}  // namespace ostra::update
