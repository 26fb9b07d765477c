// ostra-pack skin render: a skin drawn offscreen as the launcher shows it, the layer's pictures
// under the window's controls, into a PNG: see-through where a compositing manager runs, or
// (--no-compositor) opaque as on a plain X server. Built only with the windows.
#pragma once

#include <QStringList>

#include "pack/pack_cli.h"

namespace ostra::pack {

// Needs a QApplication.
int RunSkinRender(const QStringList& args, Streams io);

}  // namespace ostra::pack
