#include "core/client_app.h"

#include <QDesktopServices>
#include <QUrl>

#include "appendix/exe_appendix.h"
#include "appendix/operator_block.h"
#include "core/browser_address.h"
#include "launch/settings_file.h"
#include "platform/termination.h"
#include "platform/trace.h"

namespace ostra::core {

using state::mtError;
using state::mtNormal;
using state::mtWaringin;

namespace {

QColor ColourOf(TMessageType type) {
    switch (type) {
        case mtError:
            return QColor(255, 0, 0);
        case mtWaringin:
            return QColor(255, 255, 0);
        case mtNormal:
        default:
            return QColor(0, 255, 0);
    }
}

}  // namespace

TuClientApp::TuClientApp(ClientAppServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      listService_(
          *services_.http, *services_.clock, FServerInfo, state_.game.g_sGameType,
          [this](TMessageType type, const QString& text) { Print(type, text); },
          [this](const QUrl& url) { DownloadServerList(url); }) {
    // Player settings and the cached server list first; the record's title names both files.
    // Files an earlier launcher left in the temporary folder are taken over before they go.
    launch::AdoptOldSettingsFiles(Title());
    launch::ReadSettingsFile(SettingsPath(), state_);
    launch::LoadServerListCache(CachePath(), state_.settings);
    state_.g_ConfigRecord = services_.readConfigRecord();
    // How Windows programs (the game client, the kit) are started on this machine.
    if (state_.settings.g_sWindowsRunner.isEmpty())
        state_.settings.g_sWindowsRunner = platform::ConfiguredRunner();
    // The settings file is read again before the tree is filled.
    state_.selection.g_nServerId = 0;
    FAtCheckVer = true;
    FCode = 0;

    FTimer.setInterval(10);
    connect(&FTimer, &QTimer::timeout, this, &TuClientApp::StartupCheck);
    FMiniTimer.setInterval(1000);
    connect(&FMiniTimer, &QTimer::timeout, this, &TuClientApp::PhoneCountdownTimer);
    FTimerQuyery.setInterval(3000);
    connect(&FTimerQuyery, &QTimer::timeout, this, &TuClientApp::QrQueryTimer);
    statusHoldTimer_.setSingleShot(true);
    connect(&statusHoldTimer_, &QTimer::timeout, this, &TuClientApp::FlushHeldStatus);
    listRetryTimer_.setSingleShot(true);
    listRetryTimer_.setInterval(kListRetryMs);
    connect(&listRetryTimer_, &QTimer::timeout, this, &TuClientApp::RetryServerList);

    // The machine identity the account service is told.
    if (services_.machine) {
        state_.machine = sys::ReadMachineState(*services_.machine);
    } else {
        sys::LinuxMachine machine;
        state_.machine = sys::ReadMachineState(machine);
    }
    accountService_ = std::make_unique<account::TAccountService>(
        *services_.http, *services_.prompt, state_.login,
        // The operator's own account service (the launcher's operator block) before the build's.
        services_.accountHost.isEmpty()
            ? appendix::OperatorAccountHost(ExecutablePath(), account::DefaultAccountHost())
            : services_.accountHost);
    accountOperations_ =
        std::make_unique<account::TAccountOperations>(state_, *services_.prompt, *accountService_);
    account::TLoginHooks hooks;
    hooks.startGame = [this] { StartGame(); };
    hooks.showRealNameForm = [this] { accountForms_->ShowRealNameForm(); };
    hooks.openUrl = [this](const QString& address) { OpenURL(address); };
    hooks.setPhoneTimer = [this](bool on) { on ? FMiniTimer.start() : FMiniTimer.stop(); };
    hooks.setQueryTimer = [this](bool on) { on ? FTimerQuyery.start() : FTimerQuyery.stop(); };
    loginFlow_ = std::make_unique<account::TLoginFlow>(state_, *services_.prompt, *view_,
                                                       *services_.clock, *accountService_, hooks);
    accountForms_ = std::make_unique<account::TAccountForms>(state_, *services_.prompt, *view_,
                                                             *services_.clock, *accountService_,
                                                             *loginFlow_, *accountOperations_);

    update::TDownManagerServices downloads;
    downloads.view = [this]() -> ILauncherView& { return *view_; };
    downloads.prompt = services_.prompt;
    downloads.http = services_.http;
    downloads.clock = services_.clock;
    downloads.runInputs = [this] {
        update::TDownRunInputs in =
            update::MakeDownRunInputs(state_, FServerInfo, HomePath(), ExecutablePath());
        in.environmentWrites = environmentWrites_;
        return in;
    };
    FDownManager = std::make_unique<update::TDownManager>(downloads);
    connect(FDownManager.get(), &update::TDownManager::RunClosed, this,
            &TuClientApp::TreeEnabledAgain);

    FClientSocket.onRead = [this] { SocketRead(); };
    FClientSocket.onConnect = [this] { SocketConnect(); };
    FClientSocket.onDisconnect = [this] { SocketDisconnect(); };
    FClientSocket.onError = [this](int& code) { SocketError(code); };
    platform::Trace(QStringLiteral("controller created"));
}

TuClientApp::~TuClientApp() {
    // Server-list transfers still running report to nobody now; stop them before we go.
    for (const QPointer<QThread>& thread : downloads_) {
        if (thread) {
            thread->requestInterruption();
            thread->wait(5000);
        }
    }
    QString error;
    if (!launch::WriteSettingsFile(SettingsPath(), state_, &error))
        platform::Trace(QStringLiteral("settings file not written: %1").arg(error));
}

void TuClientApp::SetView(ILauncherView* view) {
    view_ = view ? view : &nullView_;
    loginFlow_->SetView(*view_);
    accountForms_->SetView(*view_);
}

bool TuClientApp::LocalTestMode() const {
    const QString address = services_.readConfigRecord().ServerListURL;
    return address.isEmpty() || address == u"local";
}

QString TuClientApp::Title() const {
    return services_.readConfigRecord().sTitle;
}
QString TuClientApp::SettingsPath() const {
    return launch::SettingsFilePath(Title());
}
QString TuClientApp::CachePath() const {
    return launch::ServerListCachePath(Title());
}

void TuClientApp::Open() {
    FTimer.start();
    if (view_->HasAccountEdit() && !state_.login.g_sLoginAccount.isEmpty()) {
        view_->ClearAccountHelpText();
        view_->SetAccountText(state_.login.g_sLoginAccount);
        view_->SetPasswordText(state_.login.g_sLoginPassword);
    }
}

void TuClientApp::Print(TMessageType MessageType, const QString& Message) {
    if (MessageType == mtNormal) {
        PrintRoutine(MessageType, Message);
        return;
    }
    platform::Trace(Message);
    if (!view_->HasMainWindow())
        return;
    // A failure or warning the player has to read: routine lines wait behind it for a while.
    ShowStatus(MessageType, Message);
    alertShownAt_ = services_.clock->TickMs();
}

void TuClientApp::PrintRoutine(TMessageType MessageType, const QString& Message) {
    platform::Trace(Message);
    if (!view_->HasMainWindow())
        return;
    const qint64 now = services_.clock->TickMs();
    if (alertShownAt_ && now - *alertShownAt_ < kStatusHoldMs) {
        heldLine_ = std::make_pair(MessageType, Message);
        statusHoldTimer_.start(int(kStatusHoldMs - (now - *alertShownAt_)));
        return;
    }
    ShowStatus(MessageType, Message);
}

void TuClientApp::PrintWait(TMessageType MessageType, const QString& Message) {
    platform::Trace(Message);
    if (view_->HasMainWindow())
        ShowStatus(MessageType, Message);
}

void TuClientApp::ShowStatus(TMessageType type, const QString& text) {
    heldLine_.reset();
    statusHoldTimer_.stop();
    alertShownAt_.reset();
    view_->SetStatusLabels(text, ColourOf(type));
}

void TuClientApp::FlushHeldStatus() {
    if (!heldLine_)
        return;
    const qint64 now = services_.clock->TickMs();
    if (alertShownAt_ && now - *alertShownAt_ < kStatusHoldMs) {
        statusHoldTimer_.start(int(kStatusHoldMs - (now - *alertShownAt_)));
        return;
    }
    const auto [type, text] = *heldLine_;
    if (view_->HasMainWindow())
        ShowStatus(type, text);
}

void TuClientApp::PrintEx(const void*, const QString& Message) {
    Print(mtNormal, Message);
}
void TuClientApp::PrintEx2(const QString& Message) {
    Print(mtNormal, Message);
}

void TuClientApp::StartupCheck() {
    FTimer.stop();
    // The list of the last good run first: the player chooses and starts while the list service
    // is asked (or does not answer).
    ShowSavedListAtStart();
    const bool catalogueLoaded = CheckServerInfo();
    // Closed while the list service was waited for: nothing more is started or written (the
    // settings are saved when the controller goes, as at any end).
    if (platform::TerminationRequested()) {
        FAtCheckVer = false;
        platform::Trace(QStringLiteral("start-up check abandoned: the launcher is ending"));
        return;
    }
    DecideGameDirectory();
    ReadSettingsKeepingChoice();
    FillResolutionList();
    // Only the saved server list came in: there is no mod list to update from, and a run
    // without one would only read as if the game were up to date. The retry that brings the
    // catalogue runs the update steps.
    const bool onlySavedList = !modListIn_ && !LocalTestMode();
    if (catalogueLoaded && !onlySavedList && !RunUpdateSteps())
        return;
    FAtCheckVer = false;
    // The selection wanted while the update steps ran is made now (or when a client run that
    // still holds the tree ends).
    TreeEnabledAgain();
    platform::Trace(
        QStringLiteral("start-up check done; catalogue %1")
            .arg(catalogueLoaded ? QStringLiteral("loaded") : QStringLiteral("missing")));
}

bool TuClientApp::RunUpdateSteps() {
    updateStepsDone_ = true;
    FUpdating = true;
    struct Held {
        bool& flag;
        ~Held() { flag = false; }
    } held{FUpdating};
    // The client packages come in on the worker from here on.
    if (services_.clientRunAtStartup)
        FDownManager->OpenDown(false);
    update::TUpdatePlanServices plan;
    plan.serverInfo = &FServerInfo;
    plan.view = [this]() -> ILauncherView& { return *view_; };
    plan.print = [this](TMessageType type, const QString& text) { Print(type, text); };
    plan.tools = update::DefaultToolServices(services_.http);
    plan.homePath = HomePath();
    plan.exePath = ExecutablePath();
    plan.updateKey = state_.g_ConfigRecord.sUpdateKey;
    plan.gameDir = state_.game.g_sVornPath;
    plan.appName = state_.g_ConfigRecord.sAppName;
    plan.writeReplaceScript = services_.writeReplaceScript;
    update::TUpdatePlan updates(plan);
    if (updates.UpdateMySelf()) {
        // The replacement script waits for this process to end.
        platform::RequestTermination();
        return false;
    }
    CreateDesktopShortcut();
    updates.RunFileUpdates(FFileDownManager);
    if (FServerInfo.FEnabledMini)
        FMiniTimer.start();
    return true;
}

void TuClientApp::DownloadServerList(const QUrl& url) {
    catalogue::ServerListCallbacks callbacks;
    callbacks.started = [this] {
        PrintRoutine(mtNormal, QStringLiteral("开始请求服务器列表信息"));
    };
    callbacks.finished = [this](const QByteArray& body) {
        listRequestRunning_ = false;
        // A list that does not load leaves the saved one in the tree (LoadServerInfoString).
        if (LoadServerInfoString(QString::fromUtf8(body))) {
            view_->SetServerTreeNote(QString());
            listRetryTimer_.stop();
            Print(mtNormal, QStringLiteral("服务器列表信息获取完毕"));
        } else {
            ScheduleListRetry(QStringLiteral("服务器列表无法读取"));
        }
    };
    callbacks.failed = [this](const QString& reason) {
        listRequestRunning_ = false;
        ShowSavedServerList();
        ScheduleListRetry(reason);
    };
    listRequestRunning_ = true;
    downloads_.removeAll(nullptr);
    downloads_ << services_.downloadServerList(url, this, callbacks);
}
void TuClientApp::PhoneCountdownTimer() {
    loginFlow_->PhoneCountdownTimer();
}
void TuClientApp::QrQueryTimer() {
    loginFlow_->QrQueryTimer();
}
void TuClientApp::PhoneLbMouseDown() {
    loginFlow_->PhoneLbMouseDown();
}
void TuClientApp::SetLoginPasswd() {
    loginFlow_->SetLoginPasswd();
}
void TuClientApp::LoginQueryQQandWXUrl(int kind) {
    loginFlow_->LoginQueryQQandWXUrl(kind);
}
void TuClientApp::ShowNewAccount() {
    accountForms_->ShowNewAccount(&FServerInfo);
}
void TuClientApp::ShowPhoneRegAccount() {
    accountForms_->ShowPhoneRegAccount();
}
void TuClientApp::ShowChangePassword() {
    accountForms_->ShowChangePassword();
}
void TuClientApp::ShowGetBackPassword() {
    accountForms_->ShowGetBackPassword();
}

void TuClientApp::CloseClient() {
    // The game server sees an orderly goodbye rather than a connection that just vanishes.
    if (FConnected || FClientSocket.Active())
        FClientSocket.Close();
    platform::RequestTermination();
}

void TuClientApp::OpenURL(const QString& address) {
    // Only web addresses reach the browser; anything else could start a program. An address
    // written without a scheme is a web address, as the notice page takes it.
    const std::optional<QUrl> url = BrowserAddress(address);
    if (!url) {
        platform::Trace(QStringLiteral("address not opened (not http or https): %1").arg(address));
        return;
    }
    QDesktopServices::openUrl(*url);
}

void TuClientApp::ToggleResolutionList() {
    view_->ToggleResolutionList();
}

void TuClientApp::FillResolutionList() {
    auto& settings = state_.settings;
    const QStringList& entries = launch::ResolutionList();
    if (settings.g_nResolutionIndex < 0 || settings.g_nResolutionIndex >= entries.size())
        settings.g_nResolutionIndex = launch::kDefaultResolutionIndex;
    view_->FillResolutionLists(entries, settings.g_nResolutionIndex);
    // Without a list on the window the player never chose an entry: the index remembered from
    // another skin must not decide what the client and the account service are told.
    settings.g_sResolution =
        view_->HasResolutionList() ? entries[settings.g_nResolutionIndex] : QString();
    launch::ParseResolution(settings);
}

void TuClientApp::ResolutionComboboxChange(int index) {
    const QStringList& entries = launch::ResolutionList();
    if (index < 0 || index >= entries.size())
        return;
    state_.settings.g_nResolutionIndex = index;
    state_.settings.g_sResolution = entries[index];
    launch::ParseResolution(state_.settings);
}

void TuClientApp::EnableButtons(bool Enabled) {
    for (ViewButton b : {ViewButton::Start, ViewButton::Register, ViewButton::ChangePassword,
                         ViewButton::GetBackPassword})
        view_->SetButtonEnabled(b, Enabled);
    // The QR buttons take part only while their login kind is available.
    const std::pair<ViewButton, bool> qr[] = {{ViewButton::QQ, g_boQQLogin},
                                              {ViewButton::WeChat, g_boWeiXinLogin}};
    for (auto [button, available] : qr) {
        if (!available)
            continue;
        view_->SetButtonEnabled(button, Enabled);
        if (!Enabled && FTimerQuyery.isActive())
            FTimerQuyery.stop();
    }
}

}  // namespace ostra::core
