// Reading the Windows toolkit's property values from a skin: colours (TColor numbers and cl*
// names, system colours as a classic desktop shows them), texts in any string tag, sets, and
// the Font.* sub-properties.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

#include "form_stream/form_value.h"

namespace ostra::ui {

// A TColor as stored: $00BBGGRR, or a system colour with the top byte $FF.
using TColor = qint64;
inline constexpr TColor clBtnFace = qint64(qint32(0xFF00000F));
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clNone = 0x1FFFFFFF;

std::optional<TColor> ColourValue(const FormValue& value);
QColor ToQColor(TColor colour);

// Texts of any string tag; ANSI strings in the launcher's code page.
std::optional<QString> TextValue(const FormValue& value);
std::optional<bool> BoolValue(const FormValue& value);
std::optional<int> IntValue(const FormValue& value);
// An identifier's name (enumeration values such as alClient or ukHomePage).
std::optional<QByteArray> IdentValue(const FormValue& value);

// A font and its colour, as the toolkit keeps them together.
struct SkinFont {
    QFont font;
    TColor colour = qint64(qint32(0xFF000008));  // clWindowText
};

// The pixel size of a point size on the 96-dpi desktop the skins are drawn for.
int PixelsOfPoints(double points);

// Applies "Name", "Height", "Size", "Color", "Style" or "Charset" (the part after "Font.").
// False when the sub-property or its value is not one a font has.
bool ApplyFontProperty(SkinFont& font, QByteArrayView sub, const FormValue& value);

}  // namespace ostra::ui
