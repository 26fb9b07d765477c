// Starting a program the player asked for (the game client, the security kit). Windows programs
// (PE files, told by their content, not their name) start through the runner command of the
// launcher's settings, for example `wine`; anything else starts directly. Never through a shell.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/process.h"

namespace ostra::platform {

bool IsPeFile(const QString& path);

// The runner: "Command" of section "Runner" in "<configuration folder>/ostra/launcher.ini",
// split at blanks into program and arguments; "wine" when the file does not say.
QStringList RunnerCommand();

// Starts `program` with `arguments` in `workingDirectory`, detached in a session of its own.
StartResult StartProgram(const QString& program, const QStringList& arguments,
                         const QString& workingDirectory,
                         const QStringList& runner = RunnerCommand());

}  // namespace ostra::platform
