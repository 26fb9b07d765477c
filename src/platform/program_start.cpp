/*
 * Decides how a requested program starts. IsPeProgram judges the file by its content, and only for
 * a PE image does StartProgram put the runner command's words in front of the argument vector
 * before handing it to Spawn. ConfiguredRunner falls back to the default runner only when it is on
 * PATH, so an empty result means none can be used.
 */
#include "platform/program_start.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QtEndian>

#include "platform/process.h"

namespace ostra::platform {

bool IsPeProgram(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray dos = file.read(0x40);
    if (dos.size() < 0x40 || !dos.startsWith("MZ"))
        return false;
    // e_lfanew; when it points past the end of the file, the read gives no signature and so false.
    const quint32 ntHeaders = qFromLittleEndian<quint32>(dos.constData() + 0x3C);
    if (!file.seek(ntHeaders))
        return false;
    return file.read(4) == QByteArray("PE\0\0", 4);
}

QString RunnerSettingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/ostra/launcher.ini");
}

QString ConfiguredRunner() {
    const QSettings settings(RunnerSettingsFile(), QSettings::IniFormat);
    // Trimmed, so a value of only spaces counts as unset.
    const QString command = settings.value(QStringLiteral("Runner/Command")).toString().trimmed();
    if (!command.isEmpty())
        return command;
    return QStandardPaths::findExecutable(QLatin1String(kDefaultRunner)).isEmpty()
               ? QString()
               : QLatin1String(kDefaultRunner);
}

ProgramStart StartProgram(const QString& path, const QStringList& arguments,
                          const QString& workingDirectory, const QString& runnerCommand) {
    ProgramStart result;
    QStringList argv = QStringList{path} + arguments;
    if (IsPeProgram(path)) {
        // Split like a command line, so a quoted part stays one word: the first word is the
        // runner's program, the rest are its options.
        const QStringList runner = QProcess::splitCommand(runnerCommand);
        // Found before anything starts, so the player hears which program is missing rather
        // than a bare error number.
        const bool found =
            !runner.isEmpty() && (runner.first().contains(u'/')
                                      ? QFileInfo(runner.first()).isExecutable()
                                      : !QStandardPaths::findExecutable(runner.first()).isEmpty());
        if (!found) {
            result.needsRunner = true;
            result.runner = runner.isEmpty() ? QLatin1String(kDefaultRunner) : runner.first();
            return result;
        }
        // For example, the runner "wine64 --debug" and the path "/g/a.exe" give wine64, --debug,
        // /g/a.exe, then the arguments.
        argv = runner + argv;
    }
    const StartResult started = Spawn(argv, workingDirectory);
    result.started = started.ok;
    result.error = started.error;
    result.pid = started.pid;
    return result;
}

}  // namespace ostra::platform
