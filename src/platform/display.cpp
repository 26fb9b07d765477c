#include "platform/display.h"

#include <QGuiApplication>
#include <QScreen>

namespace ostra::platform {

std::optional<int> QtDisplay::CurrentBitsPerPixel() const {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->depth() <= 0)
        return std::nullopt;
    int depth = screen->depth();
    // X visuals of depth 24 keep their pixels in 32-bit words.
    return depth == 24 ? 32 : depth;
}

int QtDisplay::ChangeBitsPerPixel(int) {
    return kDispChangeFailed;
}

}  // namespace ostra::platform
