/*
 * Turns skin property values into launcher types: colours, texts, booleans, integers, identifiers
 * and Font sub-properties. Colours are kept as TColor numbers throughout and become QColor only in
 * ToQColor. A cl* name and the integer it stands for give the same TColor, because both are read
 * as a signed 32-bit number widened to 64 bits. Each reader returns nothing when the value has the
 * wrong tag or is out of range, and the caller then skips that property.
 */
#include "ui/skin/skin_values.h"

#include <QHash>

#include <cmath>

#include "platform/ansi_text.h"

namespace ostra::ui {

namespace {

// The classic desktop's system colours, by index (the low byte of $FF0000nn).
constexpr quint32 kSystemColours[] = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x434E54, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};  // as RGB

const QHash<QByteArray, TColor>& ColourNames() {
    // Built once, on first use, by the immediately called lambda; later calls return the same
    // table.
    static const QHash<QByteArray, TColor> names = [] {
        QHash<QByteArray, TColor> n{
            {"clBlack", 0x000000},     {"clMaroon", 0x000080},     {"clGreen", 0x008000},
            {"clOlive", 0x008080},     {"clNavy", 0x800000},       {"clPurple", 0x800080},
            {"clTeal", 0x808000},      {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
            {"clRed", 0x0000FF},       {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
            {"clBlue", 0xFF0000},      {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
            {"clWhite", 0xFFFFFF},     {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
            {"clCream", 0xF0FBFF},     {"clMedGray", 0xA4A0A0},    {"clNone", clNone},
            {"clDefault", 0x20000000},
        };
        const char* system[] = {"clScrollBar",
                                "clBackground",
                                "clActiveCaption",
                                "clInactiveCaption",
                                "clMenu",
                                "clWindow",
                                "clWindowFrame",
                                "clMenuText",
                                "clWindowText",
                                "clCaptionText",
                                "clActiveBorder",
                                "clInactiveBorder",
                                "clAppWorkSpace",
                                "clHighlight",
                                "clHighlightText",
                                "clBtnFace",
                                "clBtnShadow",
                                "clGrayText",
                                "clBtnText",
                                "clInactiveCaptionText",
                                "clBtnHighlight",
                                "cl3DDkShadow",
                                "cl3DLight",
                                "clInfoText",
                                "clInfoBk",
                                "",
                                "clHotLight",
                                "clGradientActiveCaption",
                                "clGradientInactiveCaption",
                                "clMenuHighlight",
                                "clMenuBar"};
        // The index in this list is the low byte of the system colour. An empty entry is skipped
        // but still uses up its index, so the names after it keep their numbers.
        for (int i = 0; i < int(std::size(system)); ++i)
            if (*system[i])
                n.insert(system[i], qint64(qint32(0xFF000000u | quint32(i))));
        return n;
    }();
    return names;
}

}  // namespace

std::optional<TColor> ColourValue(const FormValue& value) {
    // An integer keeps only its low 32 bits, read as signed: 4278190095 (0xFF00000F) becomes
    // -16777201, which is clBtnFace.
    if (auto i = value.AsInteger())
        return qint64(qint32(quint32(*i)));
    // Only identifiers are looked up, by exact bytes, so a different letter case or a string tag
    // gives nothing.
    if (value.tag == ValueTag::vaIdent) {
        auto it = ColourNames().find(value.bytes);
        if (it != ColourNames().end())
            return *it;
    }
    return std::nullopt;
}

QColor ToQColor(TColor colour) {
    // Taking the low 32 bits undoes the sign extension, so the top-byte test sees $FF for system
    // colours.
    const quint32 c = quint32(colour);
    if ((c & 0xFF000000u) == 0xFF000000u) {
        const quint32 index = c & 0xFFu;
        // A system index past the table shows as black.
        const quint32 rgb = index < std::size(kSystemColours) ? kSystemColours[index] : 0;
        return QColor::fromRgb(rgb);
    }
    // clNone's top byte is $1F, so it reaches this test only after the system test fails.
    if (colour == clNone)
        return Qt::transparent;
    // The $00BBGGRR layout puts red in the low byte: clNavy 0x800000 gives red 0, green 0, blue
    // 128.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

std::optional<QString> TextValue(const FormValue& value) {
    return value.AsText(platform::FromAnsi);
}

std::optional<bool> BoolValue(const FormValue& value) {
    return value.AsBoolean();
}

std::optional<int> IntValue(const FormValue& value) {
    auto i = value.AsInteger();
    // Integers outside int's range are rejected rather than cut down.
    if (!i || *i < INT_MIN || *i > INT_MAX)
        return std::nullopt;
    return int(*i);
}

std::optional<QByteArray> IdentValue(const FormValue& value) {
    if (value.tag != ValueTag::vaIdent)
        return std::nullopt;
    return value.bytes;
}

int PixelsOfPoints(double points) {
    // 96 / 72 pixels per point, rounded half away from zero: 8 pt gives 10.67, which rounds to 11
    // px, and 9 pt gives 12 px.
    return int(std::lround(points * 96.0 / 72.0));
}

bool ApplyFontProperty(SkinFont& f, QByteArrayView sub, const FormValue& value) {
    if (sub == "Name") {
        auto name = TextValue(value);
        if (!name)
            return false;
        f.font.setFamilies({*name});
        return true;
    }
    if (sub == "Height") {
        auto h = IntValue(value);
        // Zero has no meaning as a height and is refused.
        if (!h || *h == 0)
            return false;
        // Negative heights are character heights, positive ones cell heights with leading.
        const int pixels = *h < 0 ? -*h : std::max(1, int(std::lround(*h * 0.8)));
        // Capped at 512 px, as Size is, so a huge value cannot make a giant font.
        f.font.setPixelSize(std::min(pixels, 512));
        return true;
    }
    if (sub == "Size") {
        auto s = IntValue(value);
        if (!s || *s <= 0)
            return false;
        f.font.setPixelSize(std::min(PixelsOfPoints(*s), 512));
        return true;
    }
    if (sub == "Color") {
        auto c = ColourValue(value);
        if (!c)
            return false;
        f.colour = *c;
        return true;
    }
    if (sub == "Style") {
        // Only a set value is accepted. Each flag is set from membership, so a style that is not
        // listed is turned off.
        if (value.tag != ValueTag::vaSet)
            return false;
        f.font.setBold(value.names.contains("fsBold"));
        f.font.setItalic(value.names.contains("fsItalic"));
        f.font.setUnderline(value.names.contains("fsUnderline"));
        f.font.setStrikeOut(value.names.contains("fsStrikeOut"));
        return true;
    }
    // The character set chose a code page for the font on Windows; text here is Unicode.
    return sub == "Charset" || sub == "Pitch" || sub == "Quality" || sub == "Orientation";
}

}  // namespace ostra::ui
