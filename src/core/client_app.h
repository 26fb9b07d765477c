// The launcher's controller. One per process: it owns the server catalogue, the timers and the
// name-resolution cache, writes the status line, runs the start-up check, and answers the main
// window's buttons through IuApplication. It reaches the window only through the view and
// prompt interfaces, and the clock, the network and the configuration are injected.
#pragma once

#include <QHash>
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
#include "core/view_names.h"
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

// How long a failure or warning line stays before a routine line may replace it.
inline constexpr qint64 kStatusHoldMs = 4000;
// How long after a failed list request it is asked again.
inline constexpr int kListRetryMs = 30000;

class TuClientApp : public QObject, public IuApplication {
    Q_OBJECT
  public:
    explicit TuClientApp(ClientAppServices services, QObject* parent = nullptr);
    ~TuClientApp() override;

    // The main window hands itself over once its skin is loaded; null goes back to no window.
    void SetView(ILauncherView* view);
    ILauncherView& View() const { return *view_; }

    void Open();

    // Status line. A failure or warning line stays readable: a routine line that follows it
    // within kStatusHoldMs waits (StatusHoldTimer) until that time is up.
    void Print(TMessageType MessageType, const QString& Message);
    // A routine line that does not replace a failure line shown less than kStatusHoldMs ago;
    // Print takes mtNormal lines this way.
    void PrintRoutine(TMessageType MessageType, const QString& Message);
    // A wait the player or the program has just begun ("正在连接服务器"): shown at once, in its
    // colour, as the answer to what was done; it holds nothing back.
    void PrintWait(TMessageType MessageType, const QString& Message);
    // Shows the routine line held back, once its failure line has been up long enough.
    void FlushHeldStatus();
    QTimer& StatusHoldTimer() { return statusHoldTimer_; }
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
    // While the start-up check runs its update steps, the tree's selection does not change: a
    // selection wanted meanwhile (the remembered server) is made when they have ended.
    bool SelectionHeld() const { return FUpdating; }
    // The server list of the last good run, in the tree at once when the launcher starts, before
    // the list service is asked; false when there is none.
    bool ShowSavedListAtStart();
    // Asks the list service again after a failure (ListRetryTimer's handler): the server list
    // alone when the mod list came in, else the whole catalogue check; the update steps follow
    // a catalogue that comes in this way.
    void RetryServerList();
    QTimer& ListRetryTimer() { return listRetryTimer_; }
    // Why the server refused or did not answer the last connection (empty: reachable, or
    // never tried); the tree shows such servers as unreachable.
    QString ServerUnreachableText(int serverIndex) const;

    // Settings.
    void FillResolutionList();
    void ResolutionComboboxChange(int index);
    QString SettingsPath() const;
    QString CachePath() const;

    void EnableButtons(bool Enabled);

    // Game link. `nodeServer` is the clicked tree node's catalogue server index (-1: a node
    // without a server); no value: no node under the mouse.
    void TreeMouseDown(std::optional<int> nodeServer);
    // The tree's current node changed, whatever changed it: a click, the keys, the program.
    void TreeChangeNode(std::optional<int> nodeServer);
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
    // The update steps of the start-up check (client run, own update, shortcut, file updates);
    // false when the launcher is being replaced and ends.
    bool RunUpdateSteps();
    // The list service failed: the saved list stays, and a retry is due.
    void ScheduleListRetry(const QString& reason);
    void ApplyPendingSelection();
    // After a refill: the tree shows the servers that did not answer as such.
    void MarkUnreachableServers();
    void SetServerReachability(const QString& key, const QString& why);
    QString ServerKey(const catalogue::TServerItem& item) const;
    void ShowStatus(TMessageType type, const QString& text);
    // The record's list address is empty or "local": the three test servers stand in.
    bool LocalTestMode() const;
    // The server list of the last good run, when this run's list could not be fetched or read.
    void ShowSavedServerList();
    // Reads the settings file again, keeping the server chosen in this run.
    void ReadSettingsKeepingChoice();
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
    // The update steps of the start-up check are running (SelectionHeld).
    bool FUpdating = false;
    // The update steps have run once (a catalogue that comes in later starts them).
    bool updateStepsDone_ = false;
    // The node LoadGameList wanted selected while the selection was held: (group, server).
    std::optional<std::pair<int, int>> pendingSelection_;
    // A server was chosen in this run: a refill keeps it rather than the remembered one.
    bool serverChosen_ = false;
    // The mod list came in (a retry then needs the server list only).
    bool modListIn_ = false;
    // The list service is being asked right now (a retry is not started on top).
    bool listRequestRunning_ = false;
    // Host and port of the server being connected, and why each server that failed did.
    QString connectingKey_;
    QHash<QString, QString> unreachable_;
    // The status line: when the last failure or warning line went up, and the routine line
    // held back since.
    std::optional<qint64> alertShownAt_;
    std::optional<std::pair<TMessageType, QString>> heldLine_;
    QTimer statusHoldTimer_;
    QTimer listRetryTimer_;
    QTimer FTimer;
    QTimer FMiniTimer;
    QTimer FTimerQuyery;
};

}  // namespace ostra::core
