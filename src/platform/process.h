// Starting other programs: always with an argument vector, never through a shell.
#pragma once

#include <QString>
#include <QStringList>

namespace ostra::platform {

// Starts `program` with `arguments` in its own session, not waited for. An empty
// `workingDirectory` inherits ours. Returns false when the process could not be created, with
// the system's error number in `error` when asked for.
bool SpawnDetached(const QString& program, const QStringList& arguments,
                   const QString& workingDirectory = {}, int* error = nullptr);

}  // namespace ostra::platform
