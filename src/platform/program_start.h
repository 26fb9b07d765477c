// Starting a program the player asked for (the game client, the security kit). A Windows
// program, told by its content (a PE image) rather than its name, cannot run here by itself: it
// starts through the runner command the player configured, such as "wine". Anything else starts
// directly. Never through a shell: the path and the arguments stay single arguments.
#pragma once

#include <QString>
#include <QStringList>

namespace ostra::platform {

// True when the file holds a PE image: "MZ", and "PE\0\0" where the DOS header points.
bool IsPeProgram(const QString& path);

// The runner this user configured: "Command" of section "Runner" in
// "<configuration folder>/ostra/launcher.ini"; else "wine" when it is installed; else empty.
QString ConfiguredRunner();
// That file, for telling the player where to set the runner.
QString RunnerSettingsFile();
// The runner used when none is configured.
inline constexpr char kDefaultRunner[] = "wine";

struct ProgramStart {
    bool started = false;
    bool needsRunner = false;  // a Windows program, and its runner cannot be found
    QString runner;            // then: the runner's program as configured ("wine" by default)
    int error = 0;             // the system's error number when the start failed
    qint64 pid = 0;
};

// Starts `path` with `arguments` in `workingDirectory`, detached, not waited for.
// `runnerCommand` is a command line ("wine", "/opt/wine/bin/wine64 --debug", quotes allowed)
// put in front of the program when it is a Windows program.
ProgramStart StartProgram(const QString& path, const QStringList& arguments,
                          const QString& workingDirectory, const QString& runnerCommand);

}  // namespace ostra::platform
