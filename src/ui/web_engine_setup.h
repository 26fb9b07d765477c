// What the browser engine needs before the application object exists: shared OpenGL contexts,
// and, where it cannot run as it would on a desktop (as root, or without a display), no sandbox
// and no GPU.
#pragma once

namespace ostra::ui {

void PrepareWebEngine();

}  // namespace ostra::ui
