// ostra-pack skin render: a skin drawn offscreen as the launcher shows it, the splash layer's
// pictures under the main window's controls, into a PNG. Built only with the windows.
#pragma once

#include <QStringList>

#include "pack/pack_cli.h"

namespace ostra::pack {

// Needs a QApplication.
int RunSkinRender(const QStringList& args, Streams io);

}  // namespace ostra::pack
