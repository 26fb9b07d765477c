#include "core/client_app.h"

#include <QDesktopServices>
#include <QUrl>

#include "appendix/exe_appendix.h"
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
    launch::ReadSettingsFile(SettingsPath(), state_);
    launch::LoadServerListCache(CachePath(), state_.settings);
    state_.g_ConfigRecord = services_.readConfigRecord();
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
    DecideGameDirectory();
    launch::ReadSettingsFile(SettingsPath(), state_);
    FillResolutionList();
    if (catalogueLoaded) {
        CreateDesktopShortcut();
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
        LoadServerInfoString(QString::fromUtf8(body));
        Print(mtNormal, QStringLiteral("服务器列表信息获取完毕"));
    };
    downloads_.removeAll(nullptr);
    downloads_ << services_.downloadServerList(url, this, callbacks);
}

void TuClientApp::PhoneCountdownTimer() {
    const qint64 now = services_.clock->TickMs();
    if (view_->HasButton(ViewButton::Phone)) {
        const qint64 seconds = (PhoneTickCount - now) / 1000;
        view_->SetButtonCaption(ViewButton::Phone,
                                QString::number(seconds) + QStringLiteral("秒后"));
    }
    if (PhoneTickCount < now) {
        FMiniTimer.stop();
        view_->SetButtonEnabled(ViewButton::Phone, true);
        view_->SetButtonCaption(ViewButton::Phone, view_->ButtonHint(ViewButton::Phone));
    }
}

void TuClientApp::QrQueryTimer() {
    if (services_.clock->TickMs() - QueryTickCount > 59999) {
        FTimerQuyery.stop();
        return;
    }
}

void TuClientApp::CloseClient() {
    platform::RequestTermination();
}

void TuClientApp::OpenURL(const QString& address) {
    // Only web addresses reach the browser; anything else could start a program.
    const QUrl url(address);
    if (url.scheme() != u"http" && url.scheme() != u"https") {
        platform::Trace(QStringLiteral("address not opened (not http or https): %1").arg(address));
        return;
    }
    QDesktopServices::openUrl(url);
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
    settings.g_sResolution = entries[settings.g_nResolutionIndex];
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
