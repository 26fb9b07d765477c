// The display modes of the primary display, for the game settings dialog's screen sizes. Read
// through XRandR where an X display can be opened; elsewhere (no display, offscreen, no RandR)
// there are none, and the dialog falls back to its own sizes.
#pragma once

#include <QList>
#include <QSize>

namespace ostra::platform {

// Width and height of every mode the primary output offers (the first connected output when
// none is marked primary), in the server's order, repeats included.
QList<QSize> PrimaryDisplayModes();

}  // namespace ostra::platform
