// What the download worker and the main thread share during a run: the phase, the file being
// processed and its place in the queue, and the status text, all under one lock; plus what the
// worker has to tell the player that only the main thread may show (the kit's start result).
#pragma once

#include <QMutex>
#include <QString>

#include <memory>
#include <optional>

#include "appendix/config_record.h"
#include "launch/environment_writes.h"
#include "platform/http_download.h"

namespace ostra::update {

class TDownLoadFile;

enum TDownPhase : quint8 { dpGetInfo, dpDownLoad, dpFinish, dpDone, dpClosed };

// One consistent reading of the shared values.
struct TDownSnapshot {
    TDownPhase phase = dpGetInfo;
    TDownLoadFile* currentFile = nullptr;  // alive until the main thread releases the worker
    int currentIndex = 0;
    int fileCount = 0;  // files queued
    QString statusText;
};

class TDownShared {
  public:
    TDownSnapshot Snapshot() const;
    TDownPhase Phase() const;
    void SetPhase(TDownPhase phase);
    void SetCurrent(TDownLoadFile* file, int index);
    void ClearCurrentFile();  // the index stays
    void SetFileCount(int count);
    void SetStatusText(const QString& text);
    QString GetStatusText() const;

    // The kit could not be started: the system's error code, shown in a box by the main thread.
    void ReportKitFailure(int code);
    std::optional<int> TakeKitFailure();
    // A line for the player once the run is over (red), such as a kit that cannot run here.
    void SetFinalNotice(const QString& text);
    QString TakeFinalNotice();

  private:
    mutable QMutex mutex_;
    TDownSnapshot values_;
    std::optional<int> kitFailure_;
    QString finalNotice_;
};

// Everything a run reads, copied when it starts, so the main thread may change its own values
// while the worker goes on.
struct TDownRunInputs {
    QString winURL;    // the mod's download base address
    QString resVer;    // appended to package addresses
    QString gameDir;   // g_sVornPath, with its separator
    QString gameType;  // g_sGameType
    appendix::TLauncherConfig config;
    QString homePath;       // the launcher's folder, with its separator
    QString exePath;        // the running launcher, whose appendix holds the kits
    QString windowsRunner;  // runs Windows programs here; empty when none is set up
    // Shared with the start, which may write the environment file while the run ends.
    std::shared_ptr<launch::TEnvironmentWrites> environmentWrites;
    // No byte for this long ends a transfer pass; tests make it short.
    int idleTimeoutMs = platform::kDownloadIdleTimeoutMs;
};

}  // namespace ostra::update
