// TDownLoads: the worker thread of one download run. A client run finds out what the game folder
// lacks (the full package when the game program is missing or a repair was asked for, the patch
// when a newer version is published), fetches and unpacks it, and refreshes the client's
// environment file; a kit run does the same for the security kit and then starts the kit.
#pragma once

#include <QThread>

#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/http_client.h"
#include "update/download_file.h"
#include "update/download_state.h"
#include "update/signed_version.h"

namespace ostra::update {

class TDownLoads : public QThread {
  public:
    // Not started: the owner calls start(). `shared` and the services outlive the thread.
    TDownLoads(bool repair, bool bo360, TDownRunInputs inputs, TDownShared& shared,
               platform::IHttpClient& http, platform::IClock& clock);
    ~TDownLoads() override;  // asks the thread to stop and waits for it

    // Stop on every queued file: no further pass starts.
    void Stop();

    // The steps of the loop, by phase; public so that each can be driven on its own.
    void DoStep();
    void GetUpgrade();
    void GetUpgrade360();
    void DownLoadAll();
    void StartInOne();

    bool FRepair = false;
    const bool Fbo360 = false;
    // The queue, in order; files live as long as the worker.
    std::vector<std::unique_ptr<TDownLoadFile>> FFileList;

  protected:
    void run() override;  // the worker loop

  private:
    void Publish(const QString& text) { shared_.SetStatusText(text); }
    // Queues `packageName` with what `check` publishes of it, or, when the operator's key does
    // not cover it, notes why and queues nothing.
    TDownLoadFile* Queue(const QString& displayName, const QString& packageName,
                         const QString& fullName, const QString& destFolder, const QString& url,
                         const VersionCheck& check);
    // True when `check` publishes a newer version than the file at `localPath`. The published
    // text is kept for `localPath`, written only once every file of the run is in place: a run
    // that fails leaves the old version, so the next start tries again.
    bool PublishedVersionIsNewer(const VersionCheck& check, const QString& localPath);
    void Refuse(const QString& why);
    void StoreVersions();

    // What a signed version file must also satisfy here: this game, no older than installed.
    SignedVersionRules RulesFor(const QString& localVersionFile) const;

    struct PendingVersion {
        QString path;
        QByteArray body;
        QString signedVersion;  // the verified version, kept as the floor; empty without a key
    };
    std::vector<PendingVersion> pendingVersions_;
    QStringList refusals_;
    QString failure_;
    // A version file was read (and trusted) in this run: only then does its end say "更新完成...".
    bool versionRead_ = false;

    TDownRunInputs inputs_;
    TDownShared& shared_;
    platform::IHttpClient& http_;
    platform::IClock& clock_;
};

}  // namespace ostra::update
