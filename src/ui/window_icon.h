// The launcher's window icon: the operator's picture when the launcher carries one, else the
// picture built into the program. Every window shows it, and the desktop entries show the same
// picture from a file the launcher writes.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QString>

#include <optional>

namespace ostra::ui {

// The largest picture taken from an operator: larger ones are scaled down for the windows.
inline constexpr int kIconSide = 256;

// The icon as PNG bytes for the desktop entries: the operator's picture (`operatorPng`, when it
// is a readable picture), else the built-in one; never larger than kIconSide on a side.
QByteArray LauncherIconPng(const std::optional<QByteArray>& operatorPng);

// The icon for the windows, from the same picture; the built-in one in all its sizes.
QIcon LauncherIcon(const std::optional<QByteArray>& operatorPng);

// Gives every window of the application the icon, and names the application after its desktop
// entry (`desktopEntryId`, without ".desktop") so that task bars group its windows under the
// entry and find the icon there.
void ApplyLauncherIdentity(const std::optional<QByteArray>& operatorPng,
                           const QString& desktopEntryId);

}  // namespace ostra::ui
