// The skin check: what the launcher would skip or cannot show in a skin, one line each. It
// builds the skin exactly as the launcher's loader does, so the two cannot disagree.
#pragma once

#include <QStringList>

#include "form_stream/form_value.h"

namespace ostra::ui {

// Unknown classes, properties that are not applied, pictures that do not load, visible controls
// outside their window, and the controls a player needs that are missing. Empty for a clean
// skin. Needs a QApplication.
QStringList CheckSkin(const FormObject& tree);

}  // namespace ostra::ui
