// TDownManager: starts download runs (client packages, or the security kit) on a worker thread
// and shows their progress. A 30 ms main-thread timer reads what the worker shares into the
// status label and the two progress bars, completes the bars when the run is done and releases
// the worker. One run at a time; the server tree stays locked while a run is active.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

#include "catalogue/server_info.h"
#include "view/launcher_view.h"
#include "view/prompt.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "state/launcher_state.h"
#include "update/download_state.h"
#include "update/download_worker.h"

namespace ostra::update {

// A run's inputs from the launcher's state and catalogue: the mod's download address and
// suffix, the game directory and type, the configuration record and the Windows runner.
TDownRunInputs MakeDownRunInputs(const state::TLauncherState& state,
                                 const catalogue::TServerInfo& serverInfo, const QString& homePath,
                                 const QString& exePath);

struct TDownManagerServices {
    std::function<view::ILauncherView&()> view;  // the window of the moment
    view::IPrompt* prompt = nullptr;             // the kit's start failure box
    platform::IHttpClient* http = nullptr;       // usable from the worker thread
    platform::IClock* clock = nullptr;           // likewise
    // What the next run works with: read on the main thread when the run starts.
    std::function<TDownRunInputs()> runInputs;
};

class TDownManager : public QObject {
    Q_OBJECT
  public:
    explicit TDownManager(TDownManagerServices services, QObject* parent = nullptr);
    // Stops a run still going and waits for its worker: it reads what this object owns.
    ~TDownManager() override;

    // Starts a run unless one is active: the kit run with `bo360`, else the client run, which
    // with `repair` fetches the full package even when the game program is there. Every run
    // starts from the beginning, a client run after a completed run included.
    void OpenDown(bool bo360, bool repair = false);

    // The display timer's tick.
    void OnTimer();

    bool Running() const { return FDownLoads != nullptr; }
    TDownLoads* Worker() const { return FDownLoads.get(); }
    TDownShared& Shared() { return shared_; }

    QTimer FTimer;
    // The window has these; set when a run starts, never cleared.
    bool FCurBar = false;
    bool FMaxBar = false;
    bool FLabel = false;

  Q_SIGNALS:
    // The run is over and its worker released.
    void RunClosed();

  private:
    void ShowProgress(view::ILauncherView& view, const TDownSnapshot& now);
    void CompleteBars(view::ILauncherView& view);
    void Close(view::ILauncherView& view);

    TDownManagerServices services_;
    view::NullView noView_;
    TDownShared shared_;
    std::unique_ptr<TDownLoads> FDownLoads;
    bool inTick_ = false;
};

}  // namespace ostra::update
