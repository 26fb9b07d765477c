// ostra-launcher: the player's program. Wires the real platform and the Qt windows to the start
// sequence and runs the event loop.
#include <QApplication>
#include <QPointer>
#include <QStyleFactory>
#include <QTreeWidgetItem>

#include "app/demo_autopilot.h"
#include "appendix/exe_appendix.h"
#include "catalogue/list_service.h"
#include "core/client_app.h"
#include "core/launcher_startup.h"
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

using namespace ostra;

int main(int argc, char** argv) {
    ui::PrepareWebEngine();
    QApplication app(argc, argv);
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
    QGuiApplication::setApplicationDisplayName(record.sTitle);

    platform::LinuxDriveTable drives;
    platform::QtDisplay display;
    ui::QtPrompt prompt;
    core::DefaultRelocationActions relocation;
    core::LauncherStartup startup({drives, display, prompt, relocation},
                                  QCoreApplication::applicationFilePath());
    // A later copy brings this one's main window, and its dialogs, to the front.
    QPointer<ui::TSplashForm_Login_OstraVx> splash;
    if (startup.Run(record.sTitle, [&splash] {
            platform::Trace(QStringLiteral("brought to the front"));
            if (splash)
                splash->BringToFront();
        }) == core::LauncherStartup::Outcome::HandedOver)
        return 0;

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
    mainForm->FormCreate(&controller, ui::ReadSkinBlock());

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
