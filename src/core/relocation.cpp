/*
 * Moves a launcher that was started from the system drive: it copies the executable into the
 * relocation folder on the first other fixed drive, then runs the hand-over actions in a fixed
 * order. Those actions come through the RelocationActions interface, so they can be replaced.
 * DefaultRelocationActions writes the hand-over script, and only traces the error if that fails.
 * It also requests termination, while its other two actions do nothing.
 */
#include "core/relocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/termination.h"
#include "platform/trace.h"
#include "update/self_replace_script.h"

namespace ostra::core {

void DefaultRelocationActions::WriteRelocateScript(const QString& newFolder,
                                                   const QString& fileName) {
    // A script failure is only traced, so RelocateFromSystemDrive still goes on to minimise and
    // request termination.
    try {
        update::WriteRelocateScript(newFolder, fileName);
    } catch (const std::exception& e) {
        platform::Trace(QStringLiteral("relocation script: %1").arg(QString::fromUtf8(e.what())));
    }
}

void DefaultRelocationActions::RequestTermination() {
    platform::RequestTermination();
}

bool RelocateFromSystemDrive(const platform::DriveTable& drives, const QString& executablePath,
                             RelocationActions& actions) {
    const QString systemDirectory = drives.SystemDirectory();
    // With no system directory reported, drive C is assumed; otherwise the directory's first
    // character is the letter.
    const QChar systemLetter = systemDirectory.isEmpty() ? QChar(u'C') : systemDirectory.at(0);
    const QString systemDrive =
        systemDirectory.isEmpty() ? QStringLiteral("c:") : QString(systemLetter) + u':';
    // Compared without case, so "C:" matches "c:"; a launcher on any other drive starts in place.
    if (drives.DriveOf(executablePath).toLower() != systemDrive.toLower())
        return false;

    QString root;
    // The first fixed drive from C to Z that is not the system drive wins: with the system on C
    // and fixed drives C, D and E, D is chosen.
    for (char16_t letter = u'C'; letter <= u'Z'; ++letter) {
        if (QChar(letter) == systemLetter.toUpper())
            continue;
        if (drives.TypeOf(QChar(letter)) == platform::DriveType::Fixed) {
            root = drives.RootOf(QChar(letter));
            break;
        }
    }
    if (root.isEmpty())
        return false;

    const QString target = root + QLatin1String(kRelocationFolder);
    const QString fileName = QFileInfo(executablePath).fileName();
    QDir().mkpath(target);
    // QFile::copy will not overwrite an existing file, so an older copy is removed first.
    QFile::remove(target + fileName);
    if (!QFile::copy(executablePath, target + fileName)) {
        platform::Trace(QStringLiteral("relocation copy refused; starting in place"));
        return false;
    }
    platform::Trace(QStringLiteral("relocated to %1").arg(target));
    // Termination is requested last, after the script is written.
    actions.WriteRelocateScript(target, fileName);
    actions.NotifyAssociationsChanged();
    actions.Minimise();
    actions.RequestTermination();
    return true;
}

}  // namespace ostra::core
