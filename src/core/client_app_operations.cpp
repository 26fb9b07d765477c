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
void TuClientApp::RepairClient() {
    NotAvailable("RepairClient");
}
void TuClientApp::Start360() {
    NotAvailable("Start360");
}

}  // namespace ostra::core
