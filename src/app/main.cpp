// ostra-launcher: the player's program. Wires the real platform and the Qt windows to the start
// sequence and runs the event loop.
#include <QApplication>

#include "appendix/exe_appendix.h"
#include "catalogue/list_service.h"
#include "core/client_app.h"
#include "core/launcher_startup.h"
#include "platform/termination.h"
#include "platform/trace.h"
#include "ui/qt_prompt.h"

using namespace ostra;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::InstallTerminationSignals();

    // The title names the instance lock, the settings file and the task bar entry.
    const appendix::TLauncherConfig record = appendix::ReadConfigRecord();
    QGuiApplication::setApplicationDisplayName(record.sTitle);

    platform::LinuxDriveTable drives;
    platform::QtDisplay display;
    ui::QtPrompt prompt;
    core::DefaultRelocationActions relocation;
    core::LauncherStartup startup({drives, display, prompt, relocation},
                                  QCoreApplication::applicationFilePath());
    if (startup.Run(record.sTitle, [] {
            platform::Trace(QStringLiteral("brought to the front"));
        }) == core::LauncherStartup::Outcome::HandedOver)
        return 0;

    // The controller runs its start-up check even before any window exists.
    platform::SystemClock clock;
    platform::QtHttpClient http;
    core::ClientAppServices services{&clock, &http, &prompt, &appendix::ReadConfigRecord,
                                     &catalogue::StartServerListDownload};
    core::TuClientApp controller(services);
    controller.Open();

    const int rc = app.exec();
    platform::Trace(QStringLiteral("shutdown"));
    return rc;
}
