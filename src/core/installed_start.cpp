/*
 * Restarts an installed launcher as the player's own copy by replacing the running process. The
 * environment variable marks a process that was started by a hand-over: it is removed and the
 * hand-over stops there, so the copy never hands over again. The config record read from the
 * running executable supplies the app name and channel to PreparePlayerCopy. An empty path from it
 * keeps this launcher running in place.
 */
#include "core/installed_start.h"

#include <QFileInfo>

#include "appendix/exe_appendix.h"
#include "launch/player_copy.h"
#include "platform/replace_process.h"
#include "platform/trace.h"

namespace ostra::core {

void HandOverToPlayerCopy(const QStringList& arguments) {
    if (qEnvironmentVariableIsSet(kHandedOverVariable)) {
        qunsetenv(kHandedOverVariable);
        return;
    }
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (self.isEmpty() || !launch::IsInstalledLauncher(self))
        return;
    // A damaged record gets its message box from the start that follows.
    const std::optional<appendix::TLauncherConfig> record =
        appendix::RunningExecutable().ReadConfigRecord();
    if (!record)
        return;
    launch::PlayerCopyInputs in;
    in.executablePath = self;
    in.appName = record->sAppName;
    in.channel = record->nGMChannel;
    in.dataHome = launch::PlayerDataHome();
    const launch::PlayerCopy copy = launch::PreparePlayerCopy(in, launch::RegistryStore());
    if (copy.path.isEmpty()) {
        platform::Trace(
            QStringLiteral("installed launcher %1 runs in place: %2").arg(self, copy.reason));
        return;
    }
    platform::Trace(
        QStringLiteral("installed launcher %1 hands over to %2%3")
            .arg(self, copy.path, copy.copied ? QStringLiteral(" (copied now)") : QString()));
    qputenv(kHandedOverVariable, "1");
    const int error = platform::ReplaceProcess(copy.path, arguments);
    // Any return from ReplaceProcess is treated as a failure: the marker is removed and this
    // process carries on as the launcher.
    qunsetenv(kHandedOverVariable);
    platform::Trace(QStringLiteral("hand-over to %1 failed: errno %2").arg(copy.path).arg(error));
}

}  // namespace ostra::core
