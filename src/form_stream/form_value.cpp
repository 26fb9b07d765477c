/*
 * Builds and reads the tagged values of the component tree. The factory functions pick the tag the
 * toolkit's writer would choose for a value. The As… accessors give a value back only for the tags
 * that hold one, and empty for every other tag. Extended floats move between their ten stored
 * bytes and the host's long double by a plain byte copy, which the static check ties to an 80-bit
 * long double.
 */
#include "form_stream/form_value.h"

#include <cstring>
#include <limits>

namespace ostra::ui {

// The byte copies below depend on this layout, so a host whose long double is a plain double or a
// 128-bit float fails to compile here instead of producing wrong values.
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "the 80-bit extended format is read through the host's long double");

long double ToLongDouble(const Extended80& e) {
    // Zeroing first matters where long double takes more than ten bytes, as the 16 on x86-64 do:
    // the bytes after the copied ten stay zero.
    long double v = 0;
    std::memcpy(&v, e.bytes.data(), e.bytes.size());
    return v;
}

Extended80 FromLongDouble(long double v) {
    Extended80 e;
    std::memcpy(e.bytes.data(), &v, e.bytes.size());
    return e;
}

// Every field is compared, whatever the tag, so two values are equal only when their unused fields
// match too; the factories leave those fields at their defaults.
bool FormValue::operator==(const FormValue& o) const {
    // Doubles compare by their bits, so that a NaN equals itself after a round trip.
    return tag == o.tag && integer == o.integer && std::memcmp(&real, &o.real, sizeof real) == 0 &&
           extended == o.extended && bytes == o.bytes && wide == o.wide && names == o.names &&
           list == o.list && items == o.items;
}

FormValue FormValue::Integer(qint64 v) {
    FormValue f;
    f.integer = v;
    // Example: 200 falls outside qint8 (-128..127) but inside qint16, so it becomes vaInt16, while
    // -128 stays vaInt8.
    if (v >= std::numeric_limits<qint8>::min() && v <= std::numeric_limits<qint8>::max())
        f.tag = ValueTag::vaInt8;
    else if (v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max())
        f.tag = ValueTag::vaInt16;
    else if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max())
        f.tag = ValueTag::vaInt32;
    else
        f.tag = ValueTag::vaInt64;
    return f;
}

FormValue FormValue::Text(const QString& text) {
    FormValue f;
    bool ascii = true;
    for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
    // Pure ASCII is stored as 8-bit text. Up to 255 bytes fit vaString's one-byte length, and
    // longer text needs vaLString, so 300 ASCII characters give vaLString.
    if (ascii) {
        f.bytes = text.toLatin1();
        f.tag = f.bytes.size() <= 255 ? ValueTag::vaString : ValueTag::vaLString;
        return f;
    }
    // Like the toolkit's writer: UTF-8 when it is the shorter form, UTF-16 otherwise.
    const QByteArray utf8 = text.toUtf8();
    // Example: "é" is one UTF-16 unit but two UTF-8 bytes, and 2 < 2 fails, so it becomes
    // vaWString. "aé" has three UTF-8 bytes against four UTF-16 bytes and becomes vaUTF8String.
    // Text with unpaired surrogates always goes to vaWString, which keeps the units as they are.
    if (text.isValidUtf16() && utf8.size() < text.size() * 2) {
        f.tag = ValueTag::vaUTF8String;
        f.bytes = utf8;
    } else {
        f.tag = ValueTag::vaWString;
        f.wide = text;
    }
    return f;
}

FormValue FormValue::Ident(const QByteArray& name) {
    FormValue f;
    f.tag = ValueTag::vaIdent;
    f.bytes = name;
    return f;
}

FormValue FormValue::Boolean(bool v) {
    FormValue f;
    f.tag = v ? ValueTag::vaTrue : ValueTag::vaFalse;
    return f;
}

FormValue FormValue::Extended(long double v) {
    FormValue f;
    f.tag = ValueTag::vaExtended;
    f.extended = FromLongDouble(v);
    return f;
}

bool FormValue::IsInteger() const {
    return tag == ValueTag::vaInt8 || tag == ValueTag::vaInt16 || tag == ValueTag::vaInt32 ||
           tag == ValueTag::vaInt64;
}

bool FormValue::IsText() const {
    return tag == ValueTag::vaString || tag == ValueTag::vaLString ||
           tag == ValueTag::vaUTF8String || tag == ValueTag::vaWString;
}

std::optional<qint64> FormValue::AsInteger() const {
    if (!IsInteger())
        return std::nullopt;
    return integer;
}

// Only the four string tags give text. vaIdent also keeps its name in bytes but yields empty here.
std::optional<QString> FormValue::AsText(QString (*decodeAnsi)(const QByteArray&)) const {
    switch (tag) {
        case ValueTag::vaString:
        case ValueTag::vaLString:
            return decodeAnsi ? decodeAnsi(bytes) : QString::fromLatin1(bytes);
        case ValueTag::vaUTF8String:
            return QString::fromUtf8(bytes);
        case ValueTag::vaWString:
            return wide;
        default:
            return std::nullopt;
    }
}

std::optional<bool> FormValue::AsBoolean() const {
    if (tag == ValueTag::vaTrue || tag == ValueTag::vaFalse)
        return tag == ValueTag::vaTrue;
    return std::nullopt;
}

std::optional<long double> FormValue::AsFloat() const {
    switch (tag) {
        case ValueTag::vaExtended:
            return ToLongDouble(extended);
        case ValueTag::vaDouble:
        case ValueTag::vaDate:
        case ValueTag::vaSingle:
            // A vaSingle value was widened into real when it was read, so all three tags read the
            // same field.
            return real;
        case ValueTag::vaCurrency:
            // Currency is stored as a count of ten-thousandths: 12345 yields 1.2345.
            return static_cast<long double>(integer) / 10000;
        default:
            return std::nullopt;
    }
}

// A linear scan that returns the first match, so with duplicate names the earlier property wins.
// The pointer is valid only while properties is not resized.
const FormProperty* FormObject::FindProperty(QByteArrayView propertyName) const {
    for (const FormProperty& p : properties)
        if (p.name == propertyName)
            return &p;
    return nullptr;
}

}  // namespace ostra::ui
