// The display check at start-up: the game needs 32 bits per pixel, so the launcher switches the
// primary display to 32 bits and says so when it cannot.
#pragma once

#include "core/view_names.h"
#include "view/prompt.h"
#include "platform/display.h"

namespace ostra::core {

void CheckColourDepth(platform::Display& display, IPrompt& prompt, const QString& title);

}  // namespace ostra::core
