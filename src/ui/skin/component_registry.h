// The classes a skin may create: the launcher's own 29 control classes and the toolkit's
// standard controls that skins use (panels, labels, images, buttons, edits, check boxes, bevels,
// shapes, boxes, lists, ...), and the standard components without a window that it passes over.
#pragma once

#include <QByteArray>
#include <QList>

class QWidget;

namespace ostra::ui {

// A new control of `className` on `parent`, or null when no such class is registered.
QWidget* CreateSkinComponent(const QByteArray& className, QWidget* parent);

// A standard component with no window (a timer): a skin may hold it; nothing is created.
bool IsNonVisualSkinClass(const QByteArray& className);

// The launcher's own registered classes, in the order they are registered.
const QList<QByteArray>& LauncherControlClasses();

}  // namespace ostra::ui
