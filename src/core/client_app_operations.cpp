// Operations of the controller interface whose subsystems are not part of this build yet. Each
// says so in the trace instead of pretending to work.
#include "core/client_app.h"
#include "platform/trace.h"

namespace ostra::core {

namespace {
void NotAvailable(const char* operation) {
    platform::Trace(
        QStringLiteral("%1: not available in this build").arg(QLatin1String(operation)));
}
}  // namespace

void TuClientApp::ShowGameSetting() {
    NotAvailable("ShowGameSetting");
}

// The repair button fetches the full package even when the game program is there.
void TuClientApp::RepairClient() {
    FDownManager->OpenDown(false, true);
}
void TuClientApp::DoHttp() {
    FDownManager->OpenDown(false);
}
void TuClientApp::Start360() {
    FDownManager->OpenDown(true);
}

}  // namespace ostra::core
