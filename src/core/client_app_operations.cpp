// Operations of the controller interface that hand over to a subsystem's own model: the game
// settings dialog and the download manager's runs.
#include "core/client_app.h"

namespace ostra::core {

// The choices hold for this session even when the disk refuses them; the player is told.
void TuClientApp::ShowGameSetting() {
    QString error;
    if (launch::ShowGameSetting(FFrmSetting, state_, *view_, SettingsPath(), &error) &&
        !error.isEmpty())
        Print(state::mtError, QStringLiteral("游戏设置保存失败：%1").arg(error));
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
