// The component tree of a form stream ("TPF0"): objects with their class, name, filer flags,
// properties and children. Every value keeps the tag it was stored with, so a stream read and
// written again comes out the same, and a consumer can skip whatever it does not know.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace ostra::ui {

// The value tags of the Windows toolkit's stream format (tag 20 UTF-8 text, tag 21 double).
enum class ValueTag : quint8 {
    vaNull = 0,  // ends a list; as a property's value, a Null variant
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};
inline constexpr quint8 kLastValueTag = 21;

// The filer flags of an object header.
enum FilerFlag : quint8 { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

// An 80-bit extended float as stored: 64-bit mantissa with explicit integer bit, then sign and
// 15-bit exponent, little-endian. Kept as bytes so that any stored pattern survives unchanged.
struct Extended80 {
    std::array<quint8, 10> bytes{};
    bool operator==(const Extended80&) const = default;
};

struct FormCollectionItem;

struct FormValue {
    ValueTag tag = ValueTag::vaNil;
    qint64 integer = 0;           // vaInt8..vaInt64; vaCurrency as stored (units of 1/10000)
    double real = 0;              // vaDouble, vaDate, vaSingle (widened exactly)
    Extended80 extended;          // vaExtended
    QByteArray bytes;             // vaString/vaLString (ANSI), vaUTF8String, vaIdent, vaBinary
    QString wide;                 // vaWString (UTF-16 units as stored)
    QList<QByteArray> names;      // vaSet
    std::vector<FormValue> list;  // vaList
    std::vector<FormCollectionItem> items;  // vaCollection

    bool operator==(const FormValue&) const;

    // Values as the toolkit's writer would store them.
    static FormValue Integer(qint64 v);  // the narrowest integer tag that holds v
    static FormValue Text(const QString& text);
    static FormValue Ident(const QByteArray& name);
    static FormValue Boolean(bool v);
    static FormValue Extended(long double v);

    bool IsInteger() const;
    bool IsText() const;
    std::optional<qint64> AsInteger() const;
    // Any string tag. ANSI strings go through `decodeAnsi` when given, else byte for character.
    std::optional<QString> AsText(QString (*decodeAnsi)(const QByteArray&) = nullptr) const;
    std::optional<bool> AsBoolean() const;
    // Every float tag, and currency as its decimal value.
    std::optional<long double> AsFloat() const;
};

struct FormProperty {
    QByteArray name;  // may be dotted ("Font.Name")
    FormValue value;
    bool operator==(const FormProperty&) const = default;
};

struct FormCollectionItem {
    std::optional<FormValue> index;  // an integer when the writer stored the item's order
    std::vector<FormProperty> properties;
    bool operator==(const FormCollectionItem&) const = default;
};

struct FormObject {
    QByteArray className;
    QByteArray name;  // may be empty
    quint8 filerFlags = 0;
    // The header byte was stored although no flag is set; kept so a rewrite is identical.
    bool flagByte = false;
    std::optional<FormValue> childPos;  // an integer, present exactly when ffChildPos is set
    std::vector<FormProperty> properties;
    std::vector<FormObject> children;

    bool operator==(const FormObject&) const = default;
    const FormProperty* FindProperty(QByteArrayView propertyName) const;
};

// 80-bit extended <-> the host's long double (the same format on x86).
long double ToLongDouble(const Extended80& e);
Extended80 FromLongDouble(long double v);

// Limits that keep a damaged or hostile stream or text from exhausting the stack or memory.
inline constexpr int kMaxFormDepth = 200;
inline constexpr qint64 kMaxFormNodes = 250'000;  // a skin holds a few thousand

}  // namespace ostra::ui
