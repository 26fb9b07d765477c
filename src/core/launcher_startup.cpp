#include "core/launcher_startup.h"

#include <QDir>
#include <QFileInfo>

#include "core/colour_depth.h"
#include "platform/trace.h"

namespace ostra::core {

LauncherStartup::LauncherStartup(StartupServices services, QString executablePath)
    : services_(services), executablePath_(std::move(executablePath)) {}

LauncherStartup::~LauncherStartup() = default;

QString LauncherStartup::MutexName(const QString& title) {
    return QString::fromLatin1(kInstanceMutexFormat).arg(title);
}

LauncherStartup::Outcome LauncherStartup::Run(const QString& title,
                                              std::function<void()> onActivate) {
    platform::Trace(QStringLiteral("start-up: %1").arg(title));
    instance_ = std::make_unique<platform::SingleInstance>(MutexName(title));
    // The lock is taken here and held for the whole process, so there is no moment between
    // the test and the creation of the "mutex" in which a second copy could slip through.
    if (!instance_->TryAcquire() && instance_->lockUnavailable()) {
        // Without the lock we cannot tell whether a copy runs; starting anyway could take a
        // running copy's activation socket and files. The player is told instead.
        platform::Trace(QStringLiteral("instance lock unavailable: %1").arg(instance_->lockPath()));
        services_.prompt.MessageBox(QStringLiteral("提示"), QString::fromUtf8(kLockFailureText),
                                    view::PromptIcon::Error, view::PromptButtons::Ok);
        instance_.reset();
        return Outcome::Refused;
    }
    if (!instance_->lockHeld()) {
        const bool taken = instance_->ActivateRunning();
        platform::Trace(QStringLiteral("another copy runs; activation %1")
                            .arg(taken ? QStringLiteral("taken") : QStringLiteral("not answered")));
        instance_.reset();
        return Outcome::HandedOver;
    }

    RelocateFromSystemDrive(services_.drives, executablePath_, services_.relocation);
    CheckColourDepth(services_.display, services_.prompt, title);
    instance_->Listen(std::move(onActivate));
    EnterExecutableFolder();
    // Firewall: Windows would authorise the launcher under kFirewallEntryName, guarded by a test
    // of the home folder that is not known yet at this point, so the step never ran there
    // either. Linux has no per-program firewall list to join; nothing is done.
    platform::Trace(QStringLiteral("instance ready: %1").arg(instance_->socketPath()));
    return Outcome::Started;
}

void LauncherStartup::EnterExecutableFolder() {
    // Started from a shortcut without a working folder, the launcher still works in its own.
    const QString folder = QFileInfo(executablePath_).absolutePath() + u'/';
    QString current = QDir::currentPath();
    if (!current.endsWith(u'/'))
        current += u'/';
    if (current != folder)
        QDir::setCurrent(folder);
    platform::Trace(QStringLiteral("working folder: %1").arg(QDir::currentPath()));
}

}  // namespace ostra::core
