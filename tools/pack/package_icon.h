// The package's menu icon: the operator's --icon picture, else the icon composed into the
// launcher, else the icon this build carries; scaled to the icon theme's sizes.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace ostra::pack {

// The first of the operator's picture, the launcher's own and the built-in one that exists.
std::optional<QByteArray> PackageIcon(const std::optional<QByteArray>& optionIcon,
                                      const std::optional<QByteArray>& launcherIcon);

// The icon this build carries (resources/icons/ostra-launcher.png), when the build had one.
std::optional<QByteArray> BuiltInIcon();

// PNG pictures at the theme's sizes up to the picture's own (48 pixels at least): a menu takes
// the size it shows, and a picture filed under the wrong size is not found. A picture that is
// not square is centred on a transparent square. Empty with `error` when `png` is no PNG.
QMap<int, QByteArray> ThemeIcons(const QByteArray& png, QString* error);

}  // namespace ostra::pack
