// The list service's substituted form of a mod list, as a real service sends it: each plain
// character with a substitute is replaced, choosing among its four so that the text's UTF-8
// bytes stay valid in the ANSI code page (the launcher reads them back through it).
#pragma once

#include <QByteArray>
#include <QString>

namespace ostra::devserver {

// The reply body (UTF-8) that carries `json` substituted.
QByteArray SubstitutedModListBody(const QString& json);

}  // namespace ostra::devserver
