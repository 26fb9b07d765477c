/*
 * Runs a download run from the main thread. OpenDown starts a TDownLoads worker on
 * services_.runInputs() and a 30 ms timer, and each OnTimer tick reads one snapshot of the shared
 * state to drive the status label and two progress bars. At dpDone the tick fills the bars and
 * sets dpClosed; the next tick closes the run, drops the worker and emits RunClosed. The view is
 * fetched through services_.view on each use, falling back to noView_ when none was given.
 */
#include "update/download_manager.h"

#include "platform/trace.h"
#include "update/view_progress.h"

namespace ostra::update {
namespace {

// Yellow marks a transfer and green an unpack or a run that ended without a notice; red carries
// the final notice.
const QColor kYellow(255, 255, 0);
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);

// Binary megabytes with two decimals: 1572864 bytes show as "1.50".
QString Megabytes(qint64 bytes) {
    return QString::number(double(bytes) / 1048576.0, 'f', 2);
}

}  // namespace

TDownRunInputs MakeDownRunInputs(const state::TLauncherState& state,
                                 const catalogue::TServerInfo& serverInfo, const QString& homePath,
                                 const QString& exePath) {
    TDownRunInputs in;
    in.winURL = serverInfo.FModinfo.GetWinUrl();
    in.resVer = serverInfo.FModinfo.resVer;
    in.gameDir = state.game.g_sVornPath;
    // An empty game folder stays empty rather than becoming "/".
    if (!in.gameDir.isEmpty() && !in.gameDir.endsWith(u'/'))
        in.gameDir += u'/';
    in.gameType = state.game.g_sGameType;
    in.config = state.g_ConfigRecord;
    // The home path always ends with '/'; an empty one becomes "/".
    in.homePath = homePath.endsWith(u'/') ? homePath : homePath + u'/';
    in.exePath = exePath;
    in.windowsRunner = state.settings.g_sWindowsRunner;
    return in;
}

TDownManager::TDownManager(TDownManagerServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    if (!services_.view)
        services_.view = [this]() -> view::ILauncherView& { return noView_; };
    FTimer.setInterval(30);
    connect(&FTimer, &QTimer::timeout, this, &TDownManager::OnTimer);
}

TDownManager::~TDownManager() {
    FTimer.stop();
    if (FDownLoads) {
        // The worker is asked to stop before it is destroyed, so the wait below is not for a whole
        // transfer.
        FDownLoads->Stop();
        FDownLoads.reset();  // interrupts a transfer and waits for the thread
    }
}

void TDownManager::OpenDown(bool bo360, bool repair) {
    view::ILauncherView& view = services_.view();
    if (view.HasServerTree())
        view.SetServerTreeEnabled(false);
    // The flags are OR'd, so a widget seen once stays counted for later runs.
    FLabel = FLabel || view.HasStatusLabel();
    FCurBar = FCurBar || view.HasProgressBar(view::ProgressBar::Current);
    FMaxBar = FMaxBar || view.HasProgressBar(view::ProgressBar::All);
    // With a run already going, only the view is updated; no second worker is started.
    if (FDownLoads)
        return;
    // A finished run leaves its phase behind; the repair button and a client run after the kit
    // would do nothing if the next run did not start over.
    shared_.SetPhase(dpGetInfo);
    shared_.SetCurrent(nullptr, 0);
    shared_.SetFileCount(0);
    shared_.SetStatusText(QString());
    // Take calls drop any notice or kit failure the previous run left behind.
    shared_.TakeFinalNotice();
    shared_.TakeKitFailure();
    FDownLoads = std::make_unique<TDownLoads>(repair, bo360, services_.runInputs(), shared_,
                                              *services_.http, *services_.clock);
    FDownLoads->start();
    FTimer.start();
    platform::Trace(bo360 ? QStringLiteral("kit run started")
                          : QStringLiteral("client run started%1")
                                .arg(repair ? QStringLiteral(" (repair)") : QString()));
}

void TDownManager::OnTimer() {
    // A box opened below runs its own event loop, in which this timer goes on ticking.
    if (inTick_)
        return;
    // Set before any box can open, so the nested ticks in that box's loop return at once.
    inTick_ = true;
    view::ILauncherView& view = services_.view();
    // Taking the failure clears it, so its box is shown only once.
    if (const std::optional<int> code = shared_.TakeKitFailure(); code && services_.prompt)
        services_.prompt->MessageBox(QStringLiteral("提示"),
                                     QStringLiteral("急救箱拉起失败 ") + QString::number(*code),
                                     view::PromptIcon::Error, view::PromptButtons::Ok);
    const TDownSnapshot now = shared_.Snapshot();
    // During dpDownLoad, ShowProgress writes the label itself.
    if (FLabel && now.phase != dpDownLoad)
        view.SetStatusLabelsCaption(now.statusText);
    switch (now.phase) {
        case dpDownLoad:
            ShowProgress(view, now);
            break;
        case dpFinish:
            // The finishing step has no files of its own to count: the bar's maximum is 0.
            if (FMaxBar)
                view.SetProgress(view::ProgressBar::All, 0, 0, now.currentIndex);
            break;
        case dpDone:
            CompleteBars(view);
            // The bars are filled in this tick and the run is closed in the next.
            shared_.SetPhase(dpClosed);
            break;
        case dpClosed:
            Close(view);
            break;
        default:
            break;
    }
    inTick_ = false;
}

void TDownManager::ShowProgress(view::ILauncherView& view, const TDownSnapshot& now) {
    QString text = now.statusText;
    std::optional<QColor> colour;
    int overall = 0;
    // Without a current file, the label shows the status text and the overall bar shows 0.
    if (TDownLoadFile* file = now.currentFile) {
        const qint64 cur = file->FWorkCountCur;
        const qint64 max = file->FWorkCountMax;
        switch (file->FDownLoadStep.load()) {
            case dDownLoad:
                text = QStringLiteral("正在下载 %1 (%2 MB/%3 MB)")
                           .arg(file->FFileName, Megabytes(cur), Megabytes(max));
                colour = kYellow;
                // While a file transfers it does not yet count as done; while it unpacks it does.
                // Example: index 2 of 5 shows 2, then 3.
                overall = now.currentIndex;
                break;
            case dUnZipFile:
                text =
                    QStringLiteral("正在解压缩 %1 (%2/%3)").arg(file->FFileName).arg(cur).arg(max);
                colour = kGreen;
                overall = now.currentIndex + 1;
                break;
            default:
                break;
        }
        // max and cur are bytes during a transfer and a percent during an unpack.
        if (FCurBar)
            SetProgressScaled(view, view::ProgressBar::Current, 0, max, cur);
    }
    if (FLabel) {
        // Only the transfer and unpack steps carry a colour; any other step changes just the
        // caption.
        if (colour)
            view.SetStatusLabels(text, *colour);
        else
            view.SetStatusLabelsCaption(text);
    }
    if (FMaxBar)
        view.SetProgress(view::ProgressBar::All, 0, now.fileCount, overall);
}

void TDownManager::CompleteBars(view::ILauncherView& view) {
    const std::pair<bool, view::ProgressBar> bars[] = {{FCurBar, view::ProgressBar::Current},
                                                       {FMaxBar, view::ProgressBar::All}};
    for (const auto& [present, bar] : bars) {
        if (!present)
            continue;
        const view::ProgressValues v = view.Progress(bar);
        // An empty bar is shown full: 0 of 0 becomes 1 of 1.
        const int maximum = v.maximum == 0 ? 1 : v.maximum;
        view.SetProgress(bar, v.minimum, maximum, maximum);
    }
}

void TDownManager::Close(view::ILauncherView& view) {
    if (FLabel) {
        const QString notice = shared_.TakeFinalNotice();
        // An empty notice keeps the current text and only turns it green.
        if (notice.isEmpty())
            view.SetStatusLabelsColour(kGreen);
        else
            view.SetStatusLabels(notice, kRed);
    }
    FTimer.stop();
    // The timer is stopped first, so no tick can reach the worker after it is gone.
    FDownLoads.reset();
    if (view.HasServerTree())
        view.SetServerTreeEnabled(true);
    Q_EMIT RunClosed();
}

}  // namespace ostra::update
