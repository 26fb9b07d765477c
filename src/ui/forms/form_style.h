// The look of the launcher's own dialogs (account forms, settings, game directory), matching the
// skin's colours (by default the default skin's dark blue surface and light text), gold accents
// and a font that shows Chinese.
// Also the small builders the dialogs share: a labelled row, a button row.
#pragma once

#include <QColor>
#include <QMargins>
#include <QSize>
#include <QString>

class QFormLayout;
class QHBoxLayout;
class QLayout;
class QPushButton;
class QWidget;

namespace ostra::ui {

// The dialogs' colours; the defaults are the default skin's.
struct DialogColours {
    QColor surface{0x12, 0x1A, 0x2C};
    QColor field{0x0B, 0x11, 0x20};
    QColor border{0x2E, 0x3A, 0x5C};
    QColor text{0xE8, 0xE4, 0xD8};
    QColor muted{0x7D, 0x86, 0x9C};
    QColor buttonTop{0x24, 0x30, 0x4C};
    QColor buttonBottom{0x18, 0x22, 0x38};
    QColor buttonBorder{0x46, 0x55, 0x7A};
    QColor pressed{0x10, 0x18, 0x28};
    QColor disabled{0x16, 0x1E, 0x30};
    QColor disabledText{0x5E, 0x67, 0x80};
    QColor tabSelected{0x29, 0x33, 0x4A};
    QColor softText{0xB8, 0xBC, 0xC8};
    QColor checkFrame{0x9A, 0xA3, 0xB8};
    QColor checkBase{0x1C, 0x27, 0x40};

    // A surface, field and text colour with the shades between them worked out.
    static DialogColours From(const QColor& surface, const QColor& field, const QColor& text);
};

// The colours of the dialogs made from now on (the skin's, once it is loaded).
void SetDialogColours(const DialogColours& colours);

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
