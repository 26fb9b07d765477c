// The launcher's controller. One per process: it owns the server catalogue, the timers and the
// name-resolution cache, writes the status line, runs the start-up check, and answers the main
// window's buttons through IuApplication. It reaches the window only through the view and
// prompt interfaces, and the clock, the network and the configuration are injected.
#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "account/account_forms.h"
#include "account/account_operations.h"
#include "account/account_service.h"
#include "account/login_flow.h"
#include "catalogue/list_service.h"
#include "catalogue/server_info.h"
#include "core/server_connect_list.h"
#include "launch/game_directory.h"
#include "launch/game_settings_dialog.h"
#include "link/client_socket.h"
#include "link/frame_buffer.h"
#include "link/message_coder.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "platform/program_start.h"
#include "state/launcher_state.h"
#include "state/status_line.h"
#include "sys/machine_facilities.h"
#include "sys/machine_identity.h"
#include "update/download_manager.h"
#include "update/file_down_manager.h"
#include "update/update_plan.h"
#include "core/view_names.h"
#include "view/application_interface.h"
#include "view/launcher_view.h"
#include "view/prompt.h"

namespace ostra::core {

using state::TMessageType;

// What the controller is built on. The defaults are the real ones.
struct ClientAppServices {
    platform::IClock* clock = nullptr;
    platform::IHttpClient* http = nullptr;
    IPrompt* prompt = nullptr;
    // Reads the configuration record of the running launcher (again on every call).
    std::function<appendix::TLauncherConfig()> readConfigRecord;
    // Starts a server-list transfer whose body comes back on the main thread.
    std::function<QThread*(const QUrl&, QObject* receiver, catalogue::ServerListCallbacks)>
        downloadServerList;
    // The addresses of a host name, in the order of its host entry; empty when the lookup fails.
    // Blocks until the lookup returns. Empty function: the system's resolver.
    std::function<QStringList(const QString& host)> lookupHost;
    // The running launcher's file; empty: this process's executable.
    QString executablePath;
    // Where the game directory of each channel is remembered; empty: the user's own store.
    QString registryFile;
    // Where the desktop shortcut goes; empty: the user's desktop folder.
    QString desktopFolder;
    // Where the applications-menu entry and the icon file go; empty: the user's data folder's
    // "applications" and "icons/hicolor/256x256/apps".
    QString applicationsFolder;
    QString iconFolder;
    // The window icon as PNG bytes (the operator's or the built-in one), written for the
    // desktop entries to show; empty: the entries show the launcher file's own.
    QByteArray iconPng;
    // Whether the start-up check starts the download manager's client run (off where a test
    // wants the server tree without a run that locks it).
    bool clientRunAtStartup = true;
    // Writes and starts the launcher's replacement script; empty: the real one.
    std::function<void(const update::ReplaceScriptInputs&)> writeReplaceScript;
    // Starts the game client; empty: the platform's program start (with the runner for PE files).
    std::function<platform::ProgramStart(const QString& program, const QStringList& arguments,
                                         const QString& workingDirectory)>
        startProgram;
    // The account service's base address; empty: the build configuration's.
    QString accountHost;
    // Where the machine identity is read; null: this machine.
    sys::IMachineFacilities* machine = nullptr;
};

class TuClientApp : public QObject, public IuApplication {
    Q_OBJECT
  public:
    explicit TuClientApp(ClientAppServices services, QObject* parent = nullptr);
    ~TuClientApp() override;

    // The main window hands itself over once its skin is loaded; null goes back to no window.
    void SetView(ILauncherView* view);
    ILauncherView& View() const { return *view_; }

    void Open();

    // Status line.
    void Print(TMessageType MessageType, const QString& Message);
    void PrintEx(const void* AUpdateItem, const QString& Message);
    void PrintEx2(const QString& Message);

    // Start-up.
    void StartupCheck();
    bool CheckServerInfo();
    bool LoadServerInfoString(const QString& text);
    void LoadGameList();
    QList<ServerTreeGroup> GroupServers() const;
    // The end of a client run gives the tree back: the automatic connection that a list filled
    // meanwhile could not make is made now (through g_boTreeFilled, as after any fill).
    void TreeEnabledAgain();

    // Settings.
    void FillResolutionList();
    void ResolutionComboboxChange(int index);
    QString SettingsPath() const;
    QString CachePath() const;

    void EnableButtons(bool Enabled);

    // Game link. `nodeServer` is the clicked tree node's catalogue server index (-1: a node
    // without a server); no value: no node under the mouse.
    void TreeMouseDown(std::optional<int> nodeServer);
    void TreeChangeNode();
    void ConnectServer(std::optional<int> nodeServer);
    // `serverIndex`: the catalogue server stored with the chosen entry, -1 for none.
    void ServerComboboxChange(int serverIndex);
    void SendToServer(const QByteArray& payload);
    void SocketRead();
    void SocketConnect();
    void SocketDisconnect();
    void SocketError(int& code);
    void ProcessServerMessage(const QByteArray& content);
    QString ResolveHostIP(const QString& host) const;
    static bool IsIPAddress(const QString& text);
    link::TuClientSocket& ClientSocket() { return FClientSocket; }

    // Game launch.
    void DecideGameDirectory();
    void CreateDesktopShortcut();
    // The launch half of StartGame: checks, record, environment file, client start.
    void LaunchGame();
    // The client run of the download manager (DoHttp shares it).
    void DoHttp();
    update::TDownManager& DownManager() { return *FDownManager; }
    update::TFileDownManager& FileDownManager() { return FFileDownManager; }
    // The launcher's own folder (uHomePath) and file.
    QString HomePath() const;
    QString ExecutablePath() const;

    // The phone-code button's click.
    void PhoneLbMouseDown();
    account::TLoginFlow& LoginFlow() { return *loginFlow_; }
    account::TAccountForms& AccountForms() { return *accountForms_; }
    // The settings dialog's model, which the window binds to.
    launch::TGameSettingsDialog& GameSettings() { return FFrmSetting; }
    QStringList& RunningClients() { return state_.g_RunningClients; }
    const launch::TGamteFileInfo& LauncherFile() const { return launcherFile_; }

    // Timers.
    void PhoneCountdownTimer();
    void QrQueryTimer();

    // IuApplication
    void StartGame() override;
    void CloseClient() override;
    void ShowNewAccount() override;
    void ShowChangePassword() override;
    void ShowGetBackPassword() override;
    void OpenURL(const QString& address) override;
    void ShowGameSetting() override;
    void RepairClient() override;
    void ToggleResolutionList() override;
    void ShowPhoneRegAccount() override;
    void SetLoginPasswd() override;
    void LoginQueryQQandWXUrl(int kind) override;
    void Start360() override;

    // Properties.
    QString Title() const;
    bool CheckVer() const { return FAtCheckVer; }
    quint8 MaxClient() const { return FServerInfo.FMaxClient; }
    catalogue::TServerInfo& ServerInfo() { return FServerInfo; }
    state::TLauncherState& State() { return state_; }
    TServerConnectList& ConnectList() { return connectList_; }
    QTimer& StartupTimer() { return FTimer; }
    QTimer& MiniTimer() { return FMiniTimer; }
    QTimer& QueryTimer() { return FTimerQuyery; }

    // QR login availability; nothing in this launcher sets them.
    bool g_boQQLogin = false;
    bool g_boWeiXinLogin = false;

    bool FAtCheckVer = true;
    bool FTryConnecting = false;
    quint8 FCode = 0;
    bool FConnected = false;
    bool FNeedTokenID = true;
    QString FNewAccount;
    QString sHomePage, sPayPage, sContactPage;

  private:
    void DownloadServerList(const QUrl& url);
    // The server list of the last good run, when this run's list could not be fetched or read.
    void ShowSavedServerList();
    // Says whether the tree shows the saved list or no list at all.
    void PrintSavedListLine();
    // Steps 9 to 12 of a selection: remember the server and connect to `address`.
    void SelectAndConnect(catalogue::TServerItem& item, const QString& address);
    void ShowReplyBox(const QString& text, PromptIcon icon);

    ClientAppServices services_;
    NullView nullView_;
    ILauncherView* view_ = &nullView_;
    state::TLauncherState state_;
    catalogue::TServerInfo FServerInfo;
    catalogue::TListService listService_;
    TServerConnectList connectList_;
    link::TuClientSocket FClientSocket;
    link::TFrameBuffer frames_;
    link::TMessageCoder FMessageCoder;
    std::unique_ptr<account::TAccountService> accountService_;
    std::unique_ptr<account::TAccountOperations> accountOperations_;
    std::unique_ptr<account::TLoginFlow> loginFlow_;
    std::unique_ptr<account::TAccountForms> accountForms_;
    launch::TGameSettingsDialog FFrmSetting;
    // Shared with the download worker, which refreshes the file a start writes.
    std::shared_ptr<launch::TEnvironmentWrites> environmentWrites_ =
        std::make_shared<launch::TEnvironmentWrites>();
    std::unique_ptr<update::TDownManager> FDownManager;
    update::TFileDownManager FFileDownManager;
    launch::TGamteFileInfo launcherFile_;
    QList<QPointer<QThread>> downloads_;
    // The tree was filled while held by a client run and nobody has chosen a server since.
    bool autoConnectPending_ = false;
    QTimer FTimer;
    QTimer FMiniTimer;
    QTimer FTimerQuyery;
};

}  // namespace ostra::core
