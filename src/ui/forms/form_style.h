// The look of the launcher's own dialogs (account forms, settings, game directory), matching the
// default skin: a dark blue surface, light text, gold accents and a font that shows Chinese.
// Also the small builders the dialogs share: a labelled row, a button row.
#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QFormLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace ostra::ui {

// Palette and font of a dialog, and the look of its buttons, edits and tabs. Called once its
// controls are made.
void StyleDialog(QWidget& dialog);

// A form layout with the dialogs' spacing: labels right-aligned before their fields.
QFormLayout* MakeFormLayout(QWidget* parent = nullptr);

// A push button named `name`: the default one answers Enter and is drawn in gold.
QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent,
                        bool isDefault = false);

// The buttons at the bottom right of a dialog.
QBoxLayout* MakeButtonRow(QPushButton* first, QPushButton* second);

}  // namespace ostra::ui
