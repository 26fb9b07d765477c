// Which text the launcher hands to the web browser: the skin's and the catalogue's addresses are
// typed by operators, who often leave out "http://"; anything but a web address is refused, so
// that no address can start a program or open a local file.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace ostra::core {

// The web address `address` names: as written when it has a scheme, with "http://" before it
// when it has none. Nothing unless the result is a valid http or https address with a host.
std::optional<QUrl> BrowserAddress(const QString& address);

}  // namespace ostra::core
