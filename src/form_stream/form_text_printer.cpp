/*
 * Prints a FormObject tree as indented form text, two spaces per level. TextPrinter appends
 * everything to one buffer, out_. Object writes the header, properties, children and 'end';
 * Property writes 'name = value'; Value dispatches on the tag. With options_.readable, Readable
 * first tries colour, picture-file and decoded-string forms, and falls back to the plain form when
 * it returns false. objectName_ and indent_ carry the owning object's name and the property's
 * indent down to Readable, which needs both.
 */
#include "form_stream/form_text_printer.h"

#include <cmath>
#include <vector>

#include "form_stream/form_number_text.h"

namespace ostra::ui {
namespace {

// Counted in printed units, a quoted character or a #N code each, so a line may be wider in bytes.
constexpr int kLineChars = 64;    // characters of a string per line before it wraps
// 32 bytes print as 64 hex digits.
constexpr int kBinaryBytes = 32;  // bytes per line of binary data

class TextPrinter {
  public:
    explicit TextPrinter(const FormTextOptions& options) : options_(options) {}

    QByteArray Print(const FormObject& root) {
        Object(root, 0);
        return out_;
    }

  private:
    void Indent(int n) { out_.append(QByteArray(n, ' ')); }

    // objectName_ is set for this object's properties and set back after each child, because the
    // child's call overwrote it.
    void Object(const FormObject& o, int indent) {
        objectName_ = o.name;
        Indent(indent);
        if (o.filerFlags & ffInherited)
            out_.append("inherited ");
        else if (o.filerFlags & ffInline)
            out_.append("inline ");
        else
            out_.append("object ");
        if (!o.name.isEmpty())
            out_.append(o.name + ": ");
        out_.append(o.className);
        // The stored position prints as '[n]', which the parser reads back as childPos with
        // ffChildPos set.
        if (o.childPos)
            out_.append('[' + QByteArray::number(o.childPos->integer) + ']');
        out_.append('\n');
        for (const FormProperty& p : o.properties) Property(p, indent + 2);
        for (const FormObject& child : o.children) {
            Object(child, indent + 2);
            objectName_ = o.name;
        }
        Indent(indent);
        out_.append("end\n");
    }

    // indent_ is saved for Readable, which takes no indent argument. Readable writes its own
    // newline, so its early return skips the one at the end.
    void Property(const FormProperty& p, int indent) {
        indent_ = indent;
        Indent(indent);
        out_.append(p.name);
        if (options_.readable && Readable(p))
            return;
        const std::vector<char16_t> units = Units(p.value);
        // Only text wraps: a value of 100 units starts on its own line and continues with ' +',
        // giving lines of 64 and 36 units.
        if (p.value.IsText() && units.size() > size_t(kLineChars)) {
            // A long string starts on a line of its own, one level deeper.
            out_.append(" =\n");
            Indent(indent + 2);
            String(units, indent + 2);
        } else {
            out_.append(" = ");
            Value(p.value, indent);
        }
        out_.append('\n');
    }

    // The readable forms of a colour and a picture file; false when `p` has neither.
    bool Readable(const FormProperty& p) {
        const FormValue& v = p.value;
        // Only the name after the last dot decides, so 'Font.Color' counts. A name without a dot
        // is taken whole, since lastIndexOf then gives -1.
        const QByteArray last = p.name.mid(p.name.lastIndexOf('.') + 1);
        const bool colour = last.endsWith("Color") || last.endsWith("ColorValue") ||
                            last == "ColorFrom" || last == "ColorTo";
        // A colour in 0..0xFFFFFFFF prints as eight upper-case hex digits, so 255 gives $000000FF;
        // a negative value keeps the plain form.
        if (v.IsInteger() && colour && v.integer >= 0 && v.integer <= 0xFFFFFFFFLL) {
            out_.append(" = $" +
                        QByteArray::number(v.integer, 16).toUpper().rightJustified(8, '0') + '\n');
            return true;
        }
        // The callback decides where the bytes go; an empty path keeps the hex block. Quotes in
        // the path are doubled, as the lexer expects.
        if (v.tag == ValueTag::vaBinary && options_.pictureFile) {
            const QString path = options_.pictureFile(objectName_, p.name, v.bytes);
            if (path.isEmpty())
                return false;
            out_.append(" = @'" + path.toUtf8().replace('\'', "''") + "'\n");
            return true;
        }
        // Readable strings wrap by the same 64-unit rule, counting decoded code points rather than
        // bytes.
        if (v.IsText()) {
            const std::vector<Unit> units = ReadableUnits(v);
            if (units.size() > size_t(kLineChars)) {
                out_.append(" =\n");
                Indent(indent_ + 2);
            } else {
                out_.append(" = ");
            }
            ReadableString(units, indent_ + 2);
            out_.append('\n');
            return true;
        }
        return false;
    }

    // A character of a readable string: a code point, shown as #N when `code` is set.
    struct Unit {
        char32_t ch;
        bool code;
    };

    // C0 controls, DEL and the C1 range 128..159 always print as #N.
    static bool IsControl(char32_t c) { return c < 32 || (c >= 127 && c < 160); }

    // Builds code points from the value and marks those that must print as #N.
    std::vector<Unit> ReadableUnits(const FormValue& v) const {
        std::vector<Unit> units;
        // A raw byte keeps its value as the code point and is marked as a code when 0x80 or above,
        // since its character depends on an unknown code page.
        auto bytes = [&](const QByteArray& b) {
            for (char c : b) units.push_back({char32_t(quint8(c)), quint8(c) >= 0x80});
        };
        auto text = [&](const QString& t) {
            for (qsizetype i = 0; i < t.size(); ++i) {
                const QChar c = t[i];
                // A valid surrogate pair becomes one code point, printed as a character; a lone
                // surrogate is marked as a code.
                if (c.isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) {
                    units.push_back({QChar::surrogateToUcs4(c, t[i + 1]), false});
                    ++i;
                } else {
                    units.push_back({char32_t(c.unicode()), c.isSurrogate()});
                }
            }
        };
        switch (v.tag) {
            case ValueTag::vaString:
            case ValueTag::vaLString: {
                // ASCII-only bytes need no decoding. Otherwise codePage may decode them; without a
                // result the high bytes print as #N codes.
                bool ascii = true;
                for (char c : v.bytes) ascii = ascii && quint8(c) < 0x80;
                std::optional<QString> decoded;
                if (!ascii && options_.codePage)
                    decoded = options_.codePage(v.bytes);
                decoded ? text(*decoded) : bytes(v.bytes);
                break;
            }
            case ValueTag::vaUTF8String:
                // Invalid UTF-8 falls back to its raw bytes.
                QByteArrayView(v.bytes).isValidUtf8() ? text(QString::fromUtf8(v.bytes))
                                                      : bytes(v.bytes);
                break;
            default:
                // Every other tag reads the wide field.
                text(v.wide);
        }
        for (Unit& u : units) u.code = u.code || IsControl(u.ch);
        return units;
    }

    // Opens a quote before a run of plain units and closes it before each #N and at the end, so
    // 'ab', #10, 'c' print as 'ab'#10'c'. Every 64 units the quote closes and ' +' starts a new
    // line at `indent`.
    void ReadableString(const std::vector<Unit>& units, int indent) {
        if (units.empty()) {
            out_.append("''");
            return;
        }
        bool quoted = false;
        int onLine = 0;
        for (const Unit& u : units) {
            if (onLine == kLineChars) {
                if (quoted)
                    out_.append('\'');
                quoted = false;
                out_.append(" +\n");
                Indent(indent);
                onLine = 0;
            }
            if (!u.code) {
                if (!quoted)
                    out_.append('\'');
                quoted = true;
                // A quote counts as one unit although it prints as two.
                out_.append(u.ch == '\'' ? QByteArray("''") : QString::fromUcs4(&u.ch, 1).toUtf8());
            } else {
                if (quoted)
                    out_.append('\'');
                quoted = false;
                out_.append('#' + QByteArray::number(quint32(u.ch)));
            }
            ++onLine;
        }
        if (quoted)
            out_.append('\'');
    }

    // The characters of a string value: UTF-16 units, or bytes of an undecoded ANSI string.
    std::vector<char16_t> Units(const FormValue& v) const {
        std::vector<char16_t> units;
        // Without decodeAnsi, an 8-bit string gives its bytes as units, so the byte 0xE9 prints as
        // #233. A value that AsText cannot give yields no units.
        if ((v.tag == ValueTag::vaString || v.tag == ValueTag::vaLString) && !options_.decodeAnsi) {
            for (char c : v.bytes) units.push_back(char16_t(quint8(c)));
            return units;
        }
        if (auto text = v.AsText(options_.decodeAnsi))
            for (QChar c : *text) units.push_back(c.unicode());
        return units;
    }

    // Printable ASCII goes inside quotes (a quote doubled), every other unit as #N; after
    // kLineChars units the string continues with " +" on the next line at `indent`.
    void String(const std::vector<char16_t>& units, int indent) {
        // Only 32..126 print inside quotes; a character outside the BMP prints as two #N codes,
        // one for each surrogate.
        std::vector<Unit> marked;
        marked.reserve(units.size());
        for (char16_t u : units) marked.push_back({char32_t(u), !(u >= 32 && u < 127)});
        ReadableString(marked, indent);
    }

    // Writes `v` where the current line, indented by `indent`, has reached it.
    void Value(const FormValue& v, int indent) {
        switch (v.tag) {
            case ValueTag::vaInt8:
            case ValueTag::vaInt16:
            case ValueTag::vaInt32:
            case ValueTag::vaInt64:
                out_.append(QByteArray::number(v.integer));
                break;
            case ValueTag::vaExtended:
                out_.append(FormatExtended(v.extended));
                break;
            // The text has no form of its own for a double; it reads back as an extended
            // of the same value.
            case ValueTag::vaDouble:
                out_.append(FormatExtended(FromLongDouble(v.real)));
                break;
            // An infinity or NaN has no form of its own in these kinds; it reads back as an
            // extended of the same value.
            case ValueTag::vaSingle:
                // The value is narrowed to float so the shortest text is that of the single, and
                // the 's' suffix makes the parser store a single again.
                out_.append(std::isfinite(v.real) ? FormatShortest(float(v.real)) + 's'
                                                  : FormatExtended(FromLongDouble(v.real)));
                break;
            case ValueTag::vaDate:
                out_.append(std::isfinite(v.real) ? FormatShortest(v.real) + 'd'
                                                  : FormatExtended(FromLongDouble(v.real)));
                break;
            case ValueTag::vaCurrency:
                // The 'c' suffix makes the parser read the value back as currency.
                out_.append(FormatCurrency(v.integer) + 'c');
                break;
            case ValueTag::vaString:
            case ValueTag::vaLString:
            case ValueTag::vaUTF8String:
            case ValueTag::vaWString:
                // In readable mode this branch serves strings inside lists, whose items bypass
                // Property and Readable.
                if (options_.readable)
                    ReadableString(ReadableUnits(v), indent);
                else
                    String(Units(v), indent);
                break;
            case ValueTag::vaIdent:
                out_.append(v.bytes);
                break;
            case ValueTag::vaFalse:
                out_.append("False");
                break;
            case ValueTag::vaTrue:
                out_.append("True");
                break;
            case ValueTag::vaNil:
                out_.append("nil");
                break;
            case ValueTag::vaNull:
                out_.append("Null");
                break;
            case ValueTag::vaSet:
                // Names are joined with ', ', matching the commas the parser requires.
                out_.append('[' + v.names.join(", ") + ']');
                break;
            case ValueTag::vaBinary:
                out_.append("{\n");
                // 40 bytes print as one line of 32 bytes and one of 8, each two spaces deeper than
                // the closing brace.
                for (qsizetype i = 0; i < v.bytes.size(); i += kBinaryBytes) {
                    Indent(indent + 2);
                    out_.append(v.bytes.mid(i, kBinaryBytes).toHex().toUpper());
                    out_.append('\n');
                }
                Indent(indent);
                out_.append('}');
                break;
            case ValueTag::vaList:
                out_.append('(');
                // Each item goes on its own line two spaces deeper, and the closing ')' returns to
                // `indent`.
                for (const FormValue& item : v.list) {
                    out_.append('\n');
                    Indent(indent + 2);
                    Value(item, indent + 2);
                }
                if (!v.list.empty())
                    out_.append('\n');
                Indent(indent);
                out_.append(')');
                break;
            case ValueTag::vaCollection:
                Collection(v, indent);
                break;
        }
    }

    // Items sit at indent + 2 and their properties at indent + 4. '<' opens on the property's
    // line, and '>' follows the last 'end' directly.
    void Collection(const FormValue& v, int indent) {
        out_.append('<');
        for (const FormCollectionItem& item : v.items) {
            Indent(indent);
            out_.append('\n');
            Indent(indent + 2);
            out_.append("item");
            if (item.index)
                out_.append('[' + QByteArray::number(item.index->integer) + ']');
            out_.append('\n');
            for (const FormProperty& p : item.properties) Property(p, indent + 4);
            Indent(indent + 2);
            out_.append("end");
        }
        out_.append('>');
    }

    const FormTextOptions& options_;
    QByteArray out_;
    QByteArray objectName_;
    int indent_ = 0;
};

}  // namespace

// Each call uses a fresh printer, so no state carries over between trees.
QByteArray PrintFormText(const FormObject& root, const FormTextOptions& options) {
    return TextPrinter(options).Print(root);
}

}  // namespace ostra::ui
