#include "platform/program_start.h"

#include <QFile>
#include <QProcess>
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

ProgramStart StartProgram(const QString& path, const QStringList& arguments,
                          const QString& workingDirectory, const QString& runnerCommand) {
    ProgramStart result;
    QString program = path;
    QStringList args = arguments;
    if (IsPeProgram(path)) {
        QStringList runner = QProcess::splitCommand(runnerCommand);
        if (runner.isEmpty()) {
            result.needsRunner = true;
            return result;
        }
        program = runner.takeFirst();
        args = runner + QStringList{path} + arguments;
    }
    result.started = SpawnDetached(program, args, workingDirectory, &result.error);
    return result;
}

}  // namespace ostra::platform
