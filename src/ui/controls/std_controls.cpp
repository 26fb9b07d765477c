/*
 * Gives the standard controls a skin may hold a SkinControl side. The push button and panel accept
 * a fixed set of names without acting on them, the check box applies Checked, and TuPhoneBtn
 * reports each mouse press to the program through OnMouseDown.
 */
#include "ui/controls/std_controls.h"

#include <QMouseEvent>

namespace ostra::ui {

SkinPushButton::SkinPushButton(QWidget* parent) : QPushButton(parent) {
    Font.font = font();
}

// Returns true for these names without reading the value, so they count as handled though nothing
// changes.
bool SkinPushButton::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    return name == "Default" || name == "Cancel" || name == "ModalResult" || name == "WordWrap" ||
           name == "Style" || name == "AutoSize";
}

void TuPhoneBtn::mousePressEvent(QMouseEvent* event) {
    // The base handler runs first, so the button is already down when OnMouseDown learns which
    // mouse button it was. With no callback bound, nothing more happens.
    QPushButton::mousePressEvent(event);
    if (OnMouseDown)
        OnMouseDown(event->button());
}

SkinPanel::SkinPanel(QWidget* parent) : QWidget(parent) {
    Font.font = font();
}

// Bevels, borders and the caption are accepted without effect.
bool SkinPanel::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    return name == "BevelInner" || name == "BevelOuter" || name == "BevelWidth" ||
           name == "BevelKind" || name == "BorderStyle" || name == "BorderWidth" ||
           name == "ShowCaption" || name == "FullRepaint" || name == "Alignment" ||
           name == "Caption";
}

SkinCheckBox::SkinCheckBox(QWidget* parent) : QCheckBox(parent) {
    Font.font = font();
}

bool SkinCheckBox::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    // A Checked value that is not boolean is refused and the state stays as it was.
    if (name == "Checked") {
        auto b = BoolValue(value);
        if (!b)
            return false;
        setChecked(*b);
        return true;
    }
    return name == "State" || name == "AllowGrayed" || name == "Alignment" || name == "WordWrap";
}

}  // namespace ostra::ui
