// How the launcher is found on the desktop: the entry in the applications menu beside the
// desktop shortcut, the icon file both show, and the name that ties the running windows to the
// entry (task bars group the windows under it and take its icon).
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ostra::launch {

// The key that marks a desktop entry as written by the launcher.
inline constexpr char kOwnEntryMark[] = "X-Ostra-Launcher";

// The name of the launcher's desktop entry (without ".desktop") for the operator's application
// name: "ostra-" and the name, with anything but ASCII letters, digits, '-' and '_' written as
// "." and the hexadecimal value of each of its UTF-8 bytes, so that every name gives a valid,
// distinct file name.
QString DesktopEntryId(const QString& appName);

// The program an entry's Exec line starts (the first word, unquoted); nothing when the text has
// no Exec line.
std::optional<QString> DesktopEntryExecTarget(const QString& entryText);

// Writes `png` as "<iconFolder>/<id>.png" unless it holds those bytes already; the file's path,
// or empty when there is no picture or it could not be written.
QString WriteEntryIcon(const QString& iconFolder, const QString& id, const QByteArray& png);

// The applications-menu entry "<applicationsFolder>/<id>.desktop" for `target`, written anew
// whenever it differs (it is the launcher's own file). True when the entry is as wanted.
bool WriteMenuEntry(const QString& applicationsFolder, const QString& id, const QString& target,
                    const QString& title, const QString& icon, const QString& wmClass = {});

}  // namespace ostra::launch
