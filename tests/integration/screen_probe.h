// What a test sees of a display server as a person would: a picture of the X screen, the stack
// of its windows, a window's place (through xdotool), and how much of a picture looks like an
// expected one.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ostra::test {

bool Installed(const char* program);
// The part of `shot` at `at` that looks like `expected` (each channel within 40), over the
// pixels of `region` (in `expected`'s coordinates) that `expected` draws opaque.
double Likeness(const QImage& shot, QPoint at, const QImage& expected, const QRect& region);
// The X windows below the root, from the bottom of the stack to the top.
QList<quint32> XStack(const QString& display);
// The X screen's root window as it is shown: a picture of the screen, not of a widget.
QImage XScreen(const QString& display);
// xdotool on `display`; its output, trimmed, or nothing when it failed.
std::optional<QByteArray> XDoTool(const QString& display, const QStringList& args);
// Polls `done` for 60 s at most (a loaded machine starts the launcher slowly).
bool Eventually(const std::function<bool()>& done);
// The visible window titled exactly `title` on an X display: its place on the screen, through
// xdotool (60 s at most for it to appear).
std::optional<QRect> XWindow(const QString& display, const QString& title);

}  // namespace ostra::test
