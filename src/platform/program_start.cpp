#include "platform/program_start.h"

#include <QFile>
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
    const quint32 ntHeaders = qFromLittleEndian<quint32>(dos.constData() + 0x3C);
    if (!file.seek(ntHeaders))
        return false;
    return file.read(4) == QByteArray("PE\0\0", 4);
}

QString ConfiguredRunner() {
    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/ostra/launcher.ini");
    const QSettings settings(file, QSettings::IniFormat);
    const QString command = settings.value(QStringLiteral("Runner/Command")).toString().trimmed();
    if (!command.isEmpty())
        return command;
    return QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty()
               ? QString()
               : QStringLiteral("wine");
}

ProgramStart StartProgram(const QString& path, const QStringList& arguments,
                          const QString& workingDirectory, const QString& runnerCommand) {
    ProgramStart result;
    QStringList argv = QStringList{path} + arguments;
    if (IsPeProgram(path)) {
        const QStringList runner = QProcess::splitCommand(runnerCommand);
        if (runner.isEmpty()) {
            result.needsRunner = true;
            return result;
        }
        argv = runner + argv;
    }
    const StartResult started = Spawn(argv, workingDirectory);
    result.started = started.ok;
    result.error = started.error;
    result.pid = started.pid;
    return result;
}

}  // namespace ostra::platform
