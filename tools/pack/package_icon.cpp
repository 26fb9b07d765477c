/*
 * Chooses the bytes of the package's menu icon from three sources and re-encodes a PNG as square
 * PNGs keyed by their side in pixels. PackageIcon falls back to BuiltInIcon, which reads the Qt
 * resource. ThemeIcons pads the picture to a square and saves a copy at each theme size the
 * picture reaches.
 */
#include "pack/package_icon.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <algorithm>

namespace ostra::pack {

std::optional<QByteArray> PackageIcon(const std::optional<QByteArray>& optionIcon,
                                      const std::optional<QByteArray>& launcherIcon) {
    // The operator's picture is returned whenever it is given; only the launcher's is passed over
    // when it holds no bytes.
    if (optionIcon)
        return optionIcon;
    if (launcherIcon && !launcherIcon->isEmpty())
        return launcherIcon;
    return BuiltInIcon();
}

std::optional<QByteArray> BuiltInIcon() {
    QFile file(QStringLiteral(":/ostra-pack/ostra-launcher.png"));
    // nullopt when the resource was not compiled in.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QMap<int, QByteArray> ThemeIcons(const QByteArray& png, QString* error) {
    QMap<int, QByteArray> icons;
    // The eight-byte PNG signature is checked first, so other formats that QImage could decode are
    // refused.
    if (!png.startsWith("\x89PNG\r\n\x1a\n")) {
        *error = QStringLiteral("the icon is not a PNG picture");
        return icons;
    }
    const QImage image = QImage::fromData(png, "PNG");
    if (image.isNull()) {
        *error = QStringLiteral("the icon's PNG picture cannot be read");
        return icons;
    }
    // A 40x30 picture gives side 40 and a copy from (0, -5): five transparent rows above and five
    // below.
    const int side = std::max(image.width(), image.height());
    // Pixels beyond the picture come out as 0, transparent in a picture with alpha.
    const QImage square =
        image.convertToFormat(QImage::Format_ARGB32)
            .copy(-(side - image.width()) / 2, -(side - image.height()) / 2, side, side);
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        // A 100-pixel picture yields 16 to 64 and stops at 128. A 20-pixel one still yields 16,
        // 24, 32 and 48, scaled up.
        if (size > std::max(side, 48))
            break;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Only the size equal to the side skips scaling, so that size keeps the picture's own
        // pixels.
        const QImage scaled = size == side ? square
                                           : square.scaled(size, size, Qt::IgnoreAspectRatio,
                                                           Qt::SmoothTransformation);
        scaled.save(&buffer, "PNG");
        icons.insert(size, bytes);
    }
    return icons;
}

}  // namespace ostra::pack
