// A lock that lives exactly as long as this process: a hand-over script waits on it (flock) to
// know the launcher has ended, which a process id cannot tell once the id is reused.
#pragma once

#include <QString>

namespace ostra::platform {

// Creates `path` (0600) and holds an exclusive flock on it until the process ends. The
// descriptor is closed on exec, so programs the launcher starts never keep the lock alive.
// False, with `why`, when the file cannot be made or someone else holds the lock.
bool HoldLockUntilExit(const QString& path, QString* why);

}  // namespace ostra::platform
