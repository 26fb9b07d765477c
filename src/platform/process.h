// Starting other programs: always with an argument vector, never through a shell, detached in a
// session of their own so they outlive the launcher, with no descriptor of ours beyond 0, 1, 2.
#pragma once

#include <QString>
#include <QStringList>

namespace ostra::platform {

struct StartResult {
    bool ok = false;
    qint64 pid = 0;
    int error = 0;  // errno when the process could not be created
};

// Starts `argv[0]` (a path, or a name looked up on PATH) with the rest as its arguments. An
// empty `workingDirectory` inherits ours.
StartResult Spawn(const QStringList& argv, const QString& workingDirectory = {});

// The same for scripts and helpers whose outcome nobody reports.
inline bool SpawnDetached(const QString& program, const QStringList& arguments,
                          const QString& workingDirectory = {}) {
    return Spawn(QStringList{program} + arguments, workingDirectory).ok;
}

}  // namespace ostra::platform
