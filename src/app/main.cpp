// ostra-launcher: the player's program. Wires the real platform and the Qt windows to the start
// sequence and runs the event loop.
#include <QApplication>
#include <QPointer>
#include <QStyleFactory>
#include <QTreeWidgetItem>

#include <vector>

#include "app/demo_autopilot.h"
#include "appendix/exe_appendix.h"
#include "appendix/operator_block.h"
#include "appendix/record_check.h"
#include "catalogue/list_service.h"
#include "core/client_app.h"
#include "core/installed_start.h"
#include "core/launcher_startup.h"
#include "launch/desktop_entry.h"
#include "platform/display_modes.h"
#include "platform/termination.h"
#include "platform/trace.h"
#include "ui/controls/tree_view.h"
#include "ui/forms/account_form_windows.h"
#include "ui/forms/select_path_form.h"
#include "ui/forms/setting_form.h"
#include "ui/main_form.h"
#include "ui/qt_prompt.h"
#include "ui/skin/skin_loader.h"
#include "ui/splash_form.h"
#include "ui/web_engine_setup.h"
#include "ui/window_fit.h"
#include "ui/window_icon.h"

using namespace ostra;

int main(int argc, char** argv) {
    // Installed by a package, the launcher runs from the player's copy in the game folder, which
    // can update itself; the hand-over comes before any window, lock or setting is made.
    QStringList handOverArguments;
    for (int i = 1; i < argc; ++i) handOverArguments << QString::fromLocal8Bit(argv[i]);
    core::HandOverToPlayerCopy(handOverArguments);

    ui::PrepareWebEngine();
    // The arguments as given, for a start at another scale (the application takes its own out).
    std::vector<char*> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    ui::ScaleRestart scale;
    QApplication app(argc, argv);
    scale.ApplicationMade();
    // The built-in icon until the launcher's own is known: even the damaged-file box shows it.
    ui::ApplyLauncherIdentity(std::nullopt, {});
    // One look for the standard controls on every desktop; the skin draws the rest.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    platform::InstallTerminationSignals();

    // The title names the instance lock, the settings file and the task bar entry. A launcher
    // whose configuration cannot be read ends here, before anything is written for it: a
    // launcher copy, a game directory or settings under a title of noise would outlive it.
    QString damage;
    const std::optional<appendix::TLauncherConfig> checked =
        appendix::RunningExecutable().ReadConfigRecord(&damage);
    if (!checked) {
        platform::Trace(QStringLiteral("launcher file damaged: %1").arg(damage));
        ui::QtPrompt box;
        box.MessageBox(QStringLiteral("登录器文件已损坏"),
                       QStringLiteral("登录器文件已损坏,无法读取它的配置。请重新下载登录器。"),
                       view::PromptIcon::Error, view::PromptButtons::Ok);
        return 1;
    }
    const appendix::TLauncherConfig& record = *checked;
    // The same check that compose runs: a launcher composed by hand or by an older tool that
    // names no usable address would only fail later, in ways a player cannot tell apart.
    if (const QStringList refused =
            appendix::RecordRefusals(record, appendix::RunningOperatorBlock().accountHost);
        !refused.isEmpty()) {
        platform::Trace(QStringLiteral("configuration refused: %1").arg(refused.join(u"; ")));
        ui::QtPrompt box;
        box.MessageBox(QStringLiteral("提示"),
                       QStringLiteral("登录器的配置有误,无法使用。请联系游戏运营方。"),
                       view::PromptIcon::Error, view::PromptButtons::Ok);
        return 1;
    }
    // The operator's window icon (PNG bytes) when the launcher carries one.
    const std::optional<QByteArray> operatorIcon = appendix::OperatorIconPng();
    // Before any window exists: the window class names the desktop entry. (No display name:
    // the toolkit would append it to every dialog's title.)
    ui::ApplyLauncherIdentity(operatorIcon, launch::DesktopEntryId(record.sAppName));
    // A skin window larger than the screen at this scale: the launcher starts again smaller.
    const QByteArray skinBlock = ui::ReadSkinBlock();
    {
        QString unused;
        std::optional<ui::FormObject> tree = ui::DecodeSkinTree(skinBlock, &unused);
        if (!tree)
            tree = ui::BuiltInSkinTree();
        if (tree)
            scale.FitOrRestart(ui::SkinWindowSize(*tree), arguments.data());
    }

    platform::LinuxDriveTable drives;
    platform::QtDisplay display;
    ui::QtPrompt prompt;
    core::DefaultRelocationActions relocation;
    core::LauncherStartup startup({drives, display, prompt, relocation},
                                  QCoreApplication::applicationFilePath());
    // A later copy brings this one's main window, and its dialogs, to the front.
    QPointer<ui::TSplashForm_Login_OstraVx> splash;
    const core::LauncherStartup::Outcome outcome = startup.Run(record.sTitle, [&splash] {
        platform::Trace(QStringLiteral("brought to the front"));
        if (splash)
            splash->BringToFront();
    });
    if (outcome == core::LauncherStartup::Outcome::HandedOver)
        return 0;
    if (outcome == core::LauncherStartup::Outcome::Refused)
        return 1;

    platform::SystemClock clock;
    platform::QtHttpClient http;
    core::ClientAppServices services;
    services.clock = &clock;
    services.http = &http;
    services.prompt = &prompt;
    services.readConfigRecord = &appendix::ReadConfigRecord;
    services.downloadServerList = &catalogue::StartServerListDownload;
    // For the reference services of the demo and the tests: another account service address.
    services.accountHost = qEnvironmentVariable("OSTRA_ACCOUNT_HOST");
    services.iconPng = ui::LauncherIconPng(operatorIcon);
    core::TuClientApp controller(services);

    // The splash duties first, then the skinned main window they hold, which loads its skin and
    // hands itself to the controller.
    auto splashForm = std::make_unique<ui::TSplashForm_Login_OstraVx>(&controller, record.sTitle);
    splash = splashForm.get();
    splashForm->ConnectServer = [&controller](int server) { controller.ConnectServer(server); };
    auto* mainForm = new ui::TMainForm(splashForm.get(), &display);
    mainForm->Events.TreeMouseDown = [&controller](QTreeWidgetItem* node, Qt::MouseButton) {
        controller.TreeMouseDown(
            node ? std::optional<int>(node->data(0, ui::kServerIndexRole).toInt()) : std::nullopt);
    };
    mainForm->Events.TreeChangeNode = [&controller](QTreeWidgetItem* node) {
        controller.TreeChangeNode(
            node ? std::optional<int>(node->data(0, ui::kServerIndexRole).toInt()) : std::nullopt);
    };
    // The server combo box carries no server items of its own: any choice is "none".
    mainForm->Events.ServerComboboxChange = [&controller](int) {
        controller.ServerComboboxChange(-1);
    };
    mainForm->Events.PhoneLbMouseDown = [&controller](Qt::MouseButton) {
        controller.PhoneLbMouseDown();
    };
    prompt.SetParent(mainForm);
    mainForm->FormCreate(&controller, skinBlock);

    // Then the dialogs, in the launcher's order; they belong to the main window and go with it.
    account::TAccountForms& forms = controller.AccountForms();
    ui::TAccountFormWindows accountWindows(forms, mainForm);
    accountWindows.FRMChangePWD = new ui::TFRMChangePWD(forms.ChangePassword(), mainForm);
    mainForm->FrmSetting =
        new ui::TFrmSetting(controller.GameSettings(), platform::PrimaryDisplayModes(), mainForm);
    accountWindows.frmGetBackPwd = new ui::TfrmGetBackPwd(forms.GetBackPassword(), mainForm);
    launch::TSelectPathForm selectPath(launch::RegistryStore(services.registryFile),
                                       record.nGMChannel);
    new ui::TFrmSelPath(selectPath, controller.State().game, mainForm);
    accountWindows.FrmNewAccount = new ui::TFrmNewAccount(forms.NewAccount(), mainForm);
    accountWindows.FrmPhoneRegAccount =
        new ui::TFrmPhoneRegAccount(forms.PhoneRegAccount(), mainForm);
    mainForm->AccountForms = &accountWindows;
    // Activating the launcher brings these back in front of the main window.
    splashForm->AddFrontWindow(accountWindows.FRMChangePWD);
    splashForm->AddFrontWindow(accountWindows.FrmNewAccount);
    splashForm->AddFrontWindow(mainForm->FrmSetting);
    splashForm->Show();

    // The demo plays the player itself where nobody watches.
    std::unique_ptr<ostra::app::DemoAutopilot> autopilot;
    if (auto script = ostra::app::AutopilotFromEnvironment()) {
        autopilot = std::make_unique<ostra::app::DemoAutopilot>(*script, *mainForm, controller);
        autopilot->Start();
    }

    const int rc = app.exec();
    platform::Trace(QStringLiteral("shutdown"));
    // The windows go before the controller they report to.
    splashForm.reset();
    return rc;
}
