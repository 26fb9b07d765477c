// Running another program file in this process's place: the same process, its environment and
// its standard streams, so whatever started the launcher (a menu, a terminal) sees the program
// it hands over to as the launcher it started.
#pragma once

#include <QString>
#include <QStringList>

namespace ostra::platform {

// Returns only when the program could not take over: its errno.
int ReplaceProcess(const QString& program, const QStringList& arguments);

}  // namespace ostra::platform
