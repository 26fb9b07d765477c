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
    // The runner is looked up on PATH; the program itself is a full path.
    QString executable = argv.first();
    if (!executable.contains(u'/')) {
        executable = QStandardPaths::findExecutable(executable);
        if (executable.isEmpty())
            return {false, 0, ENOENT};
    }
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(executable));
    for (qsizetype i = 1; i < argv.size(); ++i) storage.push_back(argv[i].toLocal8Bit());
    std::vector<char*> raw;
    for (QByteArray& s : storage) raw.push_back(s.data());
    raw.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray dir = QFile::encodeName(workingDirectory);
    if (!workingDirectory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, raw[0], &actions, &attr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return {false, 0, rc};
    return {true, pid, 0};
}

}  // namespace ostra::platform
