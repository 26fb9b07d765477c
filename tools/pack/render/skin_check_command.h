// ostra-pack skin check: what the launcher would skip or cannot show in a skin, one line each;
// exit 1 when anything is listed, 0 for a clean skin. Built only with the windows, since it
// builds the skin with the launcher's own loader.
#pragma once

#include <QStringList>

#include "pack/pack_cli.h"

namespace ostra::pack {

// Needs a QApplication.
int RunSkinCheck(const QStringList& args, Streams io);

}  // namespace ostra::pack
