// The look of the launcher's own dialogs (account forms, settings, game directory), matching the
// default skin: a dark blue surface, light text, gold accents and a font that shows Chinese.
// Also the small builders the dialogs share: a labelled row, a button row.
#pragma once

#include <QMargins>
#include <QSize>
#include <QString>

class QFormLayout;
class QHBoxLayout;
class QLayout;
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

// A field with a control beside it (a note, a button), the field taking the room.
QHBoxLayout* MakeFieldRow(QWidget* field, QWidget* beside);

// The dialog's frame: `content` at the top, the two buttons at the bottom right; then its look
// (StyleDialog) and its fixed size.
void FinishDialog(QWidget& dialog, QLayout* content, QPushButton* first, QPushButton* second,
                  const QSize& size, const QMargins& margins = {16, 14, 16, 12}, int spacing = 12);

}  // namespace ostra::ui
