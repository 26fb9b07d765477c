// What every control a skin creates has in common: the toolkit's published properties that all
// controls share (position, size, font, colour, tag, hint, alignment) and the hooks through which
// a control takes the properties of its own class.
#pragma once

#include <QByteArray>
#include <QString>

#include "form_stream/form_value.h"
#include "ui/skin/skin_values.h"

class QWidget;
class QObject;

namespace ostra::ui {

class SkinControl {
  public:
    virtual ~SkinControl() = default;

    // A property of the control's own class; false when it is none of them.
    virtual bool ApplySkinProperty(const QByteArray& name, const FormValue& value) { return false; }
    // Every property has been read (the toolkit's Loaded).
    virtual void SkinLoaded() {}
    // The font or the colour changed; the default shows them on the widget's palette.
    virtual void FontChanged();
    virtual void ColorChanged();

    // The widget this control is; every SkinControl is one.
    QWidget* Widget();

    SkinFont Font;
    TColor Color = clBtnFace;
    bool ColorSet = false;  // the skin gave a colour; the control then paints its background
    int Tag = 0;
    QString Hint;
    QByteArray Align = "alNone";
};

SkinControl* AsSkinControl(QObject* object);

// The properties every control has. False when `name` is none of them or its value is of the
// wrong kind.
bool ApplyCommonProperty(SkinControl& control, const QByteArray& name, const FormValue& value);

// Where a control keeps the skin's TabOrder (int) and TabStop (bool), as dynamic properties.
inline constexpr char kTabOrderProperty[] = "ostraTabOrder";
inline constexpr char kTabStopProperty[] = "ostraTabStop";

// The class name without namespace: the skin's name for the control's class.
QByteArray SkinClassName(const QObject* object);

}  // namespace ostra::ui
