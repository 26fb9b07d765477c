// Progress bars count in int; transfers count bytes in 64 bits. Above 2 GiB the bar moves in
// coarser steps instead of overflowing.
#pragma once

#include <algorithm>
#include <climits>

#include "view/launcher_view.h"

namespace ostra::update {

inline void SetProgressScaled(view::ILauncherView& view, view::ProgressBar bar, int minimum,
                              qint64 maximum, qint64 position) {
    while (maximum > INT_MAX) {
        maximum >>= 10;
        position >>= 10;
    }
    view.SetProgress(bar, minimum, int(std::max<qint64>(maximum, 0)),
                     int(std::clamp<qint64>(position, 0, INT_MAX)));
}

}  // namespace ostra::update
