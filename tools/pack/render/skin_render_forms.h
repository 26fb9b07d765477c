// The launcher's dialogs for `ostra-pack skin render --form NAME`: each made as the launcher
// makes it, over a controller that is never opened (no request, no file written: its home and
// scratch folders are a temporary folder for the time of the preview).
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace ostra::pack {

// The names --form takes: the dialogs' own class names.
QStringList RenderableForms();

// The dialog `name` drawn on its own, as it shows over `mainWindow`; empty for an unknown name.
std::optional<QImage> RenderForm(const QString& name, QWidget* mainWindow);

}  // namespace ostra::pack
