#include "platform/program_start.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <spawn.h>
#include <cerrno>
#include <vector>

extern char** environ;

namespace ostra::platform {

bool IsPeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(0x40);
    if (head.size() < 0x40 || !head.startsWith("MZ"))
        return false;
    const quint32 pe = quint32(uchar(head[0x3C])) | quint32(uchar(head[0x3D])) << 8 |
                       quint32(uchar(head[0x3E])) << 16 | quint32(uchar(head[0x3F])) << 24;
    if (pe > quint32(file.size()) - 4 || !file.seek(pe))
        return false;
    return file.read(4) == QByteArray("PE\0\0", 4);
}

QStringList RunnerCommand() {
    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/ostra/launcher.ini");
    const QSettings settings(file, QSettings::IniFormat);
    const QString command = settings.value(QStringLiteral("Runner/Command")).toString().trimmed();
    return command.isEmpty() ? QStringList{QStringLiteral("wine")}
                             : command.split(u' ', Qt::SkipEmptyParts);
}

StartResult StartProgram(const QString& program, const QStringList& arguments,
                         const QString& workingDirectory, const QStringList& runner) {
    QStringList argv = arguments;
    argv.prepend(program);
    if (IsPeFile(program)) {
        if (runner.isEmpty())
            return {false, 0, ENOEXEC};
        argv = runner + argv;
    }
    return Spawn(argv, workingDirectory);
}

}  // namespace ostra::platform
