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
    platform::Trace(Message);
    if (!view_->HasMainWindow())
        return;
    view_->SetStatusLabels(Message, ColourOf(MessageType));
}

void TuClientApp::PrintEx(const void*, const QString& Message) {
    Print(mtNormal, Message);
}
void TuClientApp::PrintEx2(const QString& Message) {
    Print(mtNormal, Message);
}

void TuClientApp::StartupCheck() {
    FTimer.stop();
    const bool catalogueLoaded = CheckServerInfo();
    // Closed while the list service was waited for: nothing more is started or written (the
    // settings are saved when the controller goes, as at any end).
    if (platform::TerminationRequested()) {
        FAtCheckVer = false;
        platform::Trace(QStringLiteral("start-up check abandoned: the launcher is ending"));
        return;
    }
    DecideGameDirectory();
    launch::ReadSettingsFile(SettingsPath(), state_);
    FillResolutionList();
    if (catalogueLoaded) {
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
            return;
        }
        CreateDesktopShortcut();
        updates.RunFileUpdates(FFileDownManager);
        if (FServerInfo.FEnabledMini)
            FMiniTimer.start();
    }
    FAtCheckVer = false;
    platform::Trace(
        QStringLiteral("start-up check done; catalogue %1")
            .arg(catalogueLoaded ? QStringLiteral("loaded") : QStringLiteral("missing")));
}

void TuClientApp::DownloadServerList(const QUrl& url) {
    catalogue::ServerListCallbacks callbacks;
    callbacks.started = [this] { Print(mtNormal, QStringLiteral("开始请求服务器列表信息")); };
    callbacks.finished = [this](const QByteArray& body) {
        // A list that does not load leaves the saved one in the tree (LoadServerInfoString).
        if (LoadServerInfoString(QString::fromUtf8(body)))
            Print(mtNormal, QStringLiteral("服务器列表信息获取完毕"));
        else
            PrintSavedListLine();
    };
    callbacks.failed = [this](const QString&) { ShowSavedServerList(); };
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
