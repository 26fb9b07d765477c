/*
 * Applies the properties every skin control shares, and shows a control's font and colour through
 * its widget's palette. The builder falls back on ApplyCommonProperty after a control's own
 * ApplySkinProperty declines. It recognises geometry, visibility, tab order, tag, hint, text,
 * colour, font, cursor and alignment, storing values on the SkinControl fields and on the widget.
 * Last, it accepts the inert toolkit names so they are not reported. A false return means the name
 * is unknown or its value is of the wrong kind, and the builder records it.
 */
#include "ui/skin/skin_control.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace ostra::ui {

namespace {

// Properties of the toolkit that change nothing in these windows: text is Unicode, hints show
// whenever there is one. (TabOrder and TabStop are kept for the window's keyboard order.)
bool IsInert(const QByteArray& name) {
    // Names are compared exactly; a property absent from this list that is not an event is
    // reported as not applied.
    static const QList<QByteArray> inert{
        "ParentFont",
        "ParentColor",
        "ParentShowHint",
        "ShowHint",
        "ParentCtl3D",
        "ParentBiDiMode",
        "Anchors",
        "DesignSize",
        "ExplicitLeft",
        "ExplicitTop",
        "ExplicitWidth",
        "ExplicitHeight",
        "HelpContext",
        "HelpType",
        "HelpKeyword",
        "DragCursor",
        "DragKind",
        "DragMode",
        "ImeMode",
        "ImeName",
        "BiDiMode",
        "ParentBackground",
        "ParentDoubleBuffered",
        "DoubleBuffered",
        "PopupMenu",
        "Constraints.MinWidth",
        "Constraints.MinHeight",
        "Constraints.MaxWidth",
        "Constraints.MaxHeight",
        "Margins.Left",
        "Margins.Top",
        "Margins.Right",
        "Margins.Bottom",
        "AlignWithMargins",
        "Touch.InteractiveGestures",
        "Touch.InteractiveGestureOptions",
        "Touch.ParentTabletOptions",
        "Touch.TabletOptions",
        "StyleElements",
        "UseDockManager",
        "DockSite",
        "Ctl3D",
    };
    // Events are bound by the program, never by name from the skin.
    return inert.contains(name) || (name.startsWith("On") && name.size() > 2);
}

}  // namespace

QWidget* SkinControl::Widget() {
    // The cross-cast from this class to QWidget works because the concrete control derives from
    // both; for an object that did not, the result would be null.
    return dynamic_cast<QWidget*>(this);
}

SkinControl* AsSkinControl(QObject* object) {
    // Null for an object that is not a SkinControl, and for a null object.
    return dynamic_cast<SkinControl*>(object);
}

QByteArray SkinClassName(const QObject* object) {
    QByteArray name = object->metaObject()->className();
    // The last colon ends any namespace qualifier: ostra::ui::TuIDEdit gives TuIDEdit, and a name
    // with no colon is returned whole.
    const int colon = name.lastIndexOf(':');
    return colon >= 0 ? name.mid(colon + 1) : name;
}

void SkinControl::FontChanged() {
    QWidget* w = Widget();
    w->setFont(Font.font);
    QPalette p = w->palette();
    const QColor c = ToQColor(Font.colour);
    // The font colour is set on all three text roles, so labels, edits and buttons pick it up
    // whichever role they draw with.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, c);
    w->setPalette(p);
}

void SkinControl::ColorChanged() {
    QWidget* w = Widget();
    QPalette p = w->palette();
    const QColor c = ToQColor(Color);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        p.setColor(role, c);
    w->setPalette(p);
    // The background is filled only when the skin gave a colour that is not fully transparent;
    // otherwise the parent shows through.
    w->setAutoFillBackground(ColorSet && c.alpha() > 0);
}

bool ApplyCommonProperty(SkinControl& control, const QByteArray& name, const FormValue& value) {
    QWidget* w = control.Widget();
    if (name == "Left" || name == "Top" || name == "Width" || name == "Height") {
        auto v = IntValue(value);
        // Values outside the signed 16-bit range, and a negative Width or Height, are refused and
        // so noted as not applied.
        if (!v || *v < -32768 || *v > 32767 || ((name == "Width" || name == "Height") && *v < 0))
            return false;
        QRect r = w->geometry();
        // Left and Top move the rectangle and keep its size, while Width and Height keep its
        // top-left corner, so the four properties may arrive in any order.
        if (name == "Left")
            r.moveLeft(*v);
        else if (name == "Top")
            r.moveTop(*v);
        else if (name == "Width")
            r.setWidth(*v);
        else
            r.setHeight(*v);
        w->setGeometry(r);
        return true;
    }
    if (name == "Visible" || name == "Enabled") {
        auto b = BoolValue(value);
        if (!b)
            return false;
        // A window is shown by the program once its skin is applied, never by the skin.
        if (name == "Visible" && !w->isWindow())
            w->setVisible(*b);  // children show with their window
        else
            w->setEnabled(*b);
        return true;
    }
    if (name == "TabOrder" || name == "TabStop") {
        // The window orders Tab by them once every control is made (KeyboardOrder).
        if (name == "TabOrder") {
            auto v = IntValue(value);
            if (!v)
                return false;
            // Stored as dynamic properties rather than applied at once, because the Tab order can
            // only be set after every control exists.
            w->setProperty(kTabOrderProperty, *v);
        } else {
            auto b = BoolValue(value);
            if (!b)
                return false;
            w->setProperty(kTabStopProperty, *b);
        }
        return true;
    }
    if (name == "Tag") {
        auto v = IntValue(value);
        if (!v)
            return false;
        control.Tag = *v;
        return true;
    }
    if (name == "Hint") {
        auto t = TextValue(value);
        if (!t)
            return false;
        control.Hint = *t;
        w->setToolTip(*t);
        return true;
    }
    // The text goes to whichever kind the widget is; a widget of none of these kinds still accepts
    // it, with nothing shown.
    if (name == "Caption" || name == "Text") {
        auto t = TextValue(value);
        if (!t)
            return false;
        if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(*t);
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setText(*t);
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setText(*t);
        else if (w->isWindow())
            w->setWindowTitle(*t);
        return true;
    }
    if (name == "Color") {
        auto c = ColourValue(value);
        if (!c)
            return false;
        control.Color = *c;
        control.ColorSet = true;
        control.ColorChanged();
        return true;
    }
    if (name.startsWith("Font.")) {
        // The prefix is cut off before the font handles the rest: Font.Height is passed on as
        // Height.
        if (!ApplyFontProperty(control.Font, QByteArrayView(name).sliced(5), value))
            return false;
        control.FontChanged();
        return true;
    }
    if (name == "Cursor") {
        auto id = IdentValue(value);
        if (!id)
            return false;
        // Identifiers other than these two are accepted and leave the cursor unchanged.
        if (*id == "crHandPoint")
            w->setCursor(Qt::PointingHandCursor);
        else if (*id == "crIBeam")
            w->setCursor(Qt::IBeamCursor);
        return true;
    }
    if (name == "Align") {
        auto id = IdentValue(value);
        if (!id)
            return false;
        // Only stored here; the builder lays the control out by it once all its siblings exist.
        control.Align = *id;
        return true;
    }
    // Anything left over is accepted only if inert, so an unknown name returns false.
    return IsInert(name);
}

}  // namespace ostra::ui
