#include "platform/process.h"

#include <QFile>
#include <QStandardPaths>

#include <spawn.h>
#include <cerrno>

#include <vector>

extern char** environ;

namespace ostra::platform {

StartResult Spawn(const QStringList& argv, const QString& workingDirectory) {
    if (argv.isEmpty())
        return {false, 0, EINVAL};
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
    // Only standard input, output and error go to the child. Whatever else this process holds
    // (the browser engine's files and shared memory, sockets, the instance lock) is not the
    // game's, and a descriptor left open in a long-lived child keeps a lock or a socket alive.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session: the child outlives us and ignores our terminal's signals.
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
