// The main window on screens smaller than the skin was drawn for. The skin gives the window a
// size in pixels; at a display scale (QT_SCALE_FACTOR, the desktop's own scale) it may be larger
// than the screen's free area. The launcher then starts itself again once at a scale that makes
// the whole window fit, and always keeps the window's top edge, where the title and the close
// button are, on the screen.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

#include "form_stream/form_value.h"

namespace ostra::ui {

// The window size the skin's root gives the main window, as the skin builder applies it (the
// design's 867 × 461 where the skin sets none).
QSize SkinWindowSize(const FormObject& root);

// The scale factor, below 1, that makes a window of `window` fit into `available` (both in the
// same pixels); nothing when it fits already.
std::optional<double> ShrinkToFit(QSize window, QSize available);

// The QT_SCALE_FACTOR text that shrinks the application's scale by `shrink`, from the present
// value `current` (empty: 1). Rounded down, so that the window is sure to fit.
QByteArray ShrunkScaleFactor(const QByteArray& current, double shrink);

// Where a window of `size` goes on a screen whose free area is `available`: centred, but never
// above or left of the area, so that its top edge stays on the screen.
QPoint PlaceOnScreen(QSize size, const QRect& available);

// Before the application object exists: whether this process is the launcher started again at a
// fitting scale. It then puts the scale variable back as the player had it (so that programs
// the launcher starts see the player's value) once the application object has read it.
class ScaleRestart {
  public:
    ScaleRestart();
    // Call right after the application object is made.
    void ApplicationMade();
    // Starts the launcher again, replacing this process, when the skin's `window` does not fit
    // the primary screen and this process is not such a restart already. Returns when it does
    // not restart.
    void FitOrRestart(QSize window, char** argv);

  private:
    bool restarted_ = false;
    QByteArray original_;  // the player's value ("-" when it was not set)
};

}  // namespace ostra::ui
