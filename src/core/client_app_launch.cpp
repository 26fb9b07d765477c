// The controller's game launch: the game directory, the desktop shortcut, and starting the game
// client with its launch record and environment file.
#include <QCoreApplication>

#include <QFileInfo>
#include <QStandardPaths>

#include "core/client_app.h"
#include "launch/client_type.h"
#include "launch/desktop_entry.h"
#include "launch/environment_file.h"
#include "launch/game_directory.h"
#include "launch/launch_record.h"
#include "platform/termination.h"
#include "platform/trace.h"

namespace ostra::core {

using state::mtError;

namespace {

QString OrDefault(const QString& value, const QString& fallback) {
    return value.isEmpty() ? fallback : value;
}

}  // namespace

QString TuClientApp::ExecutablePath() const {
    return OrDefault(services_.executablePath, QCoreApplication::applicationFilePath());
}

QString TuClientApp::HomePath() const {
    return QFileInfo(ExecutablePath()).absolutePath() + u'/';
}

void TuClientApp::DecideGameDirectory() {
    const auto& record = state_.g_ConfigRecord;
    launch::GameDirectoryInputs in;
    in.executablePath = ExecutablePath();
    in.gameType = state_.game.g_sGameType;
    in.appName = record.sAppName;
    in.channel = record.nGMChannel;
    const launch::GameDirectoryResult result =
        launch::DecideGameDirectory(in, launch::RegistryStore(services_.registryFile));
    launcherFile_ = result.launcher;
    state_.game.g_sVornPath = result.g_sVornPath;
    platform::Trace(QStringLiteral("game directory: %1%2")
                        .arg(result.g_sVornPath, result.insideClient
                                                     ? QStringLiteral(" (the launcher's own)")
                                                     : QString()));
}

void TuClientApp::CreateDesktopShortcut() {
    // The operator's create-shortcut flag decides whether the player gets one.
    if (!FServerInfo.FCreateShortCut || state_.game.g_sVornPath.isEmpty())
        return;
    const QString title = state_.g_ConfigRecord.sAppName;
    if (title.isEmpty())
        return;
    const QString desktop = OrDefault(
        services_.desktopFolder, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString applications =
        OrDefault(services_.applicationsFolder, data + QStringLiteral("/applications"));
    const QString icons =
        OrDefault(services_.iconFolder, data + QStringLiteral("/icons/hicolor/256x256/apps"));
    // The shortcut starts a launcher file that exists: the copy in the game folder, or this
    // launcher itself when it runs from the client folder (and so made no copy) or the copy
    // could not be made.
    const QString copy =
        launch::FindInFolder(state_.game.g_sVornPath, title + QStringLiteral(".exe"));
    const QString target = !copy.isEmpty() && QFileInfo(copy).isFile() ? copy : ExecutablePath();
    const QString id = launch::DesktopEntryId(title);
    const QString icon = launch::WriteEntryIcon(icons, id, services_.iconPng);
    launch::CreateDesktopShortcut(desktop, target, title, icon);
    // The same entry in the applications menu, where players look for a game they installed.
    launch::WriteMenuEntry(applications, id, target, title, icon, id);
    platform::Trace(QStringLiteral("desktop entries for %1").arg(target));
}

void TuClientApp::StartGame() {
    // Nobody logged in yet: the login's reply starts the game again.
    if (state_.login.g_sUserId.isEmpty())
        loginFlow_->StartGameLogin();
    else
        LaunchGame();
}

void TuClientApp::LaunchGame() {
    const auto box = [this](const QString& text) {
        services_.prompt->MessageBox(QStringLiteral("提示"), text, PromptIcon::Error,
                                     PromptButtons::Ok);
    };
    if (state_.selection.g_nServerId == 0) {
        box(QStringLiteral("请先选择游戏区！"));
        return;
    }
    const QString exeName = launch::ClientExecutableName(state_.game.g_sGameType);
    // Copied from a Windows machine the client may say "game.exe": it starts under that name.
    const QString exe = launch::FindInFolder(state_.game.g_sVornPath, exeName);
    if (exe.isEmpty() || !QFileInfo(exe).isFile()) {
        Print(mtError, QStringLiteral("客户端文件“%1”不存在，无法启动游戏").arg(exeName));
        return;
    }
    if (state_.g_RunningClients.size() >= FServerInfo.FMaxClient) {
        box(QStringLiteral("不可打开更多的客户端！"));
        return;
    }
    const launch::TLaunchRecord record =
        launch::MakeLaunchRecord(state_.selection, state_.settings, FServerInfo);
    QString error;
    if (!environmentWrites_->WriteForStart(state_.game, launch::MakeEnvironmentInputs(state_),
                                           &error)) {
        // The client would start without its environment: the start ends with the system's
        // reason, and the player, still logged in, can try again.
        services_.prompt->MessageBox(Title(), error, PromptIcon::Error, PromptButtons::Ok);
        return;
    }
    state_.login.g_sUserId.clear();
    const QString text = launch::EncryptedLaunchRecordText(record);
    const platform::ProgramStart started =
        services_.startProgram ? services_.startProgram(exe, {text}, state_.game.g_sVornPath)
                               : platform::StartProgram(exe, {text}, state_.game.g_sVornPath,
                                                        state_.settings.g_sWindowsRunner);
    if (!started.started) {
        // A Windows client needs its runner; the player learns which one and where it is set.
        if (started.needsRunner) {
            platform::Trace(QStringLiteral("runner not found: %1").arg(started.runner));
            Print(mtError, QStringLiteral("游戏启动失败:找不到运行 Windows 程序的命令“%1”,请安装它,"
                                          "或在 %2 的 [Runner] 段用 Command= 设置运行命令")
                               .arg(started.runner, platform::RunnerSettingsFile()));
            return;
        }
        Print(mtError, QStringLiteral("游戏启动失败.Error:") + QString::number(started.error));
        return;
    }
    platform::Trace(QStringLiteral("game client started: process %1").arg(started.pid));
    platform::RequestTermination();
}

}  // namespace ostra::core
