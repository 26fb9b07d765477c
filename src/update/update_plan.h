// The update plan of the start-up: the launcher's own update (downloaded, checked against its
// digest, handed to the replacement script), the on-demand register, and the operator's system
// and background files, with the progress bars and the status line the tools drive. All of it
// runs on the main thread; the controller calls it in the start-up order.
#pragma once

#include <QString>

#include <functional>
#include <map>
#include <optional>

#include "catalogue/server_info.h"
#include "state/status_line.h"
#include "update/file_down_manager.h"
#include "update/self_replace_script.h"
#include "update/signed_version.h"
#include "update/update_tool.h"
#include "view/launcher_view.h"

namespace ostra::update {

struct TUpdatePlanServices {
    catalogue::TServerInfo* serverInfo = nullptr;
    std::function<view::ILauncherView&()> view;  // the window of the moment
    state::PrintFn print;                        // the status line
    TUpdateToolServices tools;
    QString homePath;  // the launcher's folder (uHomePath)
    QString exePath;   // the running launcher
    // The game folder (g_sVornPath): update items land below it and nowhere else; the signed
    // version kept beside its version file is the floor for this start. Empty: the home path.
    QString gameDir;
    QString appName;  // the record's sAppName: the game a signed version file must be for
    // The configuration record's update key (reserved text); with a key, a new launcher must be
    // the one the signed version file names.
    QString updateKey;
    // Writes and starts the replacement script; WriteReplaceScript unless a test says otherwise.
    std::function<void(const ReplaceScriptInputs&)> writeReplaceScript;
    // Where a replacement script that gave up said why; SelfUpdateFailureNote() by default.
    QString failureNote;
};

class TUpdatePlan {
  public:
    explicit TUpdatePlan(TUpdatePlanServices services);

    // True when a new launcher was downloaded, matched its digest and the replacement script
    // was started: the caller then ends the application. A failure is said on the status line;
    // so is the failure of the last start's script, and that start then tries no update.
    bool UpdateMySelf();
    // The running launcher differs from the published one (digests in any letter case). Never
    // without a published digest: nothing could tell the new launcher from the old.
    bool CheckLauncherNeedUpdate() const;

    // The steps after the launcher's update and the desktop shortcut: the on-demand register,
    // then the system files and the background files when the catalogue has any.
    void RunFileUpdates(TFileDownManager& onDemand);
    void RegisterOnDemandFiles(TFileDownManager& onDemand);
    void UpdateSysFiles();
    void UpdateBgFiles();

    // The tools' progress on the bars; absent bars are left alone.
    void DoUpdateProgress(TUpdateItem& item, qint64 total, qint64 done);
    void DoFileBegin();
    void DoFileEnd();
    void DoBeginUpdateItem(TUpdateItem& item, qint64 size);
    void DoEndUpdateItem(TUpdateItem& item);

  private:
    bool ReportScriptFailure();
    void Print(state::TMessageType type, const QString& text);
    void RunManager(catalogue::TutDownType type, int itemCount, const QString& doneText);
    void AdvanceOverall();
    // With the operator's key: why a downloaded update item must not be installed, or empty.
    QString SignedItemRefusal(TUpdateItem& item, const QString& file);
    // Why an item must not be fetched from `sources` to `key` below the game folder: not signed
    // for that place (with a key), a program not over https (without one).
    QString ItemFetchRefusal(TUpdateItem& item, const QString& key, const QStringList& sources);
    // Why `source` must not be written to `key`: a file another step owns, a program that did
    // not come over https while no key vouches for it.
    QString ItemPlaceRefusal(TUpdateItem& item, const QString& key, const QString& source);
    // The signed version file of this start, fetched once, held to this game and the floor.
    const VersionCheck& SignedVersion();
    bool Keyed() const;
    view::ILauncherView& View() { return services_.view(); }

    TUpdatePlanServices services_;
    view::NullView noView_;
    std::optional<VersionCheck> signedVersion_;
    struct ItemFetch {
        QString key;
        bool overHttps = false;
    };
    std::map<const TUpdateItem*, ItemFetch> itemFetches_;
};

}  // namespace ostra::update
