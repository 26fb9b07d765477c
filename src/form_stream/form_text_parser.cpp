/*
 * Compiles form text into a FormObject tree by recursive descent over a one-token lookahead.
 * TextParser holds the lexer and the current token tok_. Each rule starts with tok_ on its first
 * token and leaves tok_ on the token after what it consumed. Object reads a header, then
 * properties, then child objects, then 'end'. Property reads a name, '=' and a value: a scalar,
 * string, set, list, binary block, collection or picture file. Every failure throws FormTextError,
 * which ParseFormText turns into an empty result, and Count bounds the total number of values and
 * the nesting depth.
 */
#include "form_stream/form_text_parser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

#include "form_stream/form_number_text.h"
#include "form_stream/picture_data.h"

namespace ostra::ui {
namespace {

class TextParser {
  public:
    // Step primes tok_ with the first token, which every rule assumes is already read; a lexer
    // error here is still caught by ParseFormText.
    TextParser(const QByteArray& text, const FormParseOptions& options)
        : lexer_(text), options_(options) {
        Step();
    }

    // The root must span the whole text, so anything after its 'end' is rejected.
    FormObject ParseRoot() {
        FormObject root = Object(0);
        if (tok_.kind != TokenKind::End)
            Fail(QStringLiteral("text after the final 'end'"));
        return root;
    }

  private:
    // Errors point at the current token, so a rule must fail before stepping past the token at
    // fault.
    [[noreturn]] void Fail(const QString& message) const {
        throw FormTextError{tok_.line, tok_.column, message};
    }

    void Step() { tok_ = lexer_.Next(); }

    // Names the current token for messages: identifiers, numbers and symbols by their text,
    // strings and the end by their kind.
    QString Describe() const {
        switch (tok_.kind) {
            case TokenKind::End:
                return QStringLiteral("the end of the text");
            case TokenKind::String:
                return QStringLiteral("a string");
            default:
                return QLatin1Char('\'') + QString::fromUtf8(tok_.text) + QLatin1Char('\'');
        }
    }

    void Expect(char symbol) {
        if (!tok_.IsSymbol(symbol))
            Fail(QStringLiteral("expected '%1' but found %2")
                     .arg(QChar::fromLatin1(symbol))
                     .arg(Describe()));
        Step();
    }

    // Returns the identifier and steps past it. Names over 255 bytes are refused here because the
    // stream writer cannot store them.
    QByteArray Name(const char* what) {
        if (tok_.kind != TokenKind::Ident)
            Fail(QStringLiteral("expected %1 but found %2").arg(QLatin1String(what), Describe()));
        if (tok_.text.size() > 255)
            Fail(QStringLiteral("%1 longer than 255 bytes").arg(QLatin1String(what)));
        QByteArray name = tok_.text;
        Step();
        return name;
    }

    // Called once for each object, value and collection item. nodes_ is never reset, so the limit
    // applies to the whole text, not to one branch.
    void Count(int depth) {
        if (++nodes_ > kMaxFormNodes)
            Fail(QStringLiteral("more than %1 values").arg(kMaxFormNodes));
        if (depth > kMaxFormDepth)
            Fail(QStringLiteral("nested deeper than %1 levels").arg(kMaxFormDepth));
    }

    bool AtObjectStart() const {
        return tok_.IsWord("object") || tok_.IsWord("inherited") || tok_.IsWord("inline");
    }

    // "[n]" after a class name or "item": an order that the stream holds as a 32-bit integer.
    FormValue Order() {
        Step();
        if (tok_.kind != TokenKind::Integer)
            Fail(QStringLiteral("expected a whole number but found %1").arg(Describe()));
        if (tok_.integer < std::numeric_limits<qint32>::min() ||
            tok_.integer > std::numeric_limits<qint32>::max())
            Fail(QStringLiteral("position beyond the 32-bit range"));
        FormValue v = FormValue::Integer(tok_.integer);
        Step();
        Expect(']');
        return v;
    }

    // Header: 'object', 'inherited' or 'inline', then either 'Name: TClass' or a class name alone,
    // then an optional '[n]' position that also sets ffChildPos.
    FormObject Object(int depth) {
        Count(depth);
        FormObject o;
        if (!AtObjectStart())
            Fail(QStringLiteral("expected 'object', 'inherited' or 'inline' but found %1")
                     .arg(Describe()));
        if (tok_.IsWord("inherited"))
            o.filerFlags |= ffInherited;
        else if (tok_.IsWord("inline"))
            o.filerFlags |= ffInline;
        Step();
        QByteArray first = Name("a component name or class");
        if (tok_.IsSymbol(':')) {
            Step();
            o.name = first;
            o.className = Name("a class name");
        } else {
            o.className = first;
        }
        if (tok_.IsSymbol('[')) {
            o.filerFlags |= ffChildPos;
            o.childPos = Order();
        }
        // Properties must come before child objects: a property after a child ends the child loop
        // and then fails the 'end' check. A property cannot be named 'object', 'inherited',
        // 'inline' or 'end' in any case.
        while (tok_.kind == TokenKind::Ident && !AtObjectStart() && !tok_.IsWord("end"))
            o.properties.push_back(Property(depth + 1));
        while (AtObjectStart()) o.children.push_back(Object(depth + 1));
        if (!tok_.IsWord("end"))
            Fail(QStringLiteral("expected a property, an object or 'end' but found %1")
                     .arg(Describe()));
        Step();
        return o;
    }

    FormProperty Property(int depth) {
        FormProperty p;
        p.name = Name("a property name");
        Expect('=');
        // '@' is checked here rather than in Value because a picture file needs the property name
        // to know how the graphic is held.
        p.value = tok_.IsSymbol('@') ? PictureFile(p.name) : Value(depth);
        return p;
    }

    // inList is true only for the direct items of a '(...)' list, where Null is refused.
    FormValue Value(int depth, bool inList = false) {
        Count(depth);
        FormValue v;
        switch (tok_.kind) {
            case TokenKind::Integer:
                v = FormValue::Integer(tok_.integer);
                Step();
                return v;
            case TokenKind::Float:
                // Float reads tok_ without stepping, so the step follows here.
                v = Float();
                Step();
                return v;
            case TokenKind::String:
                return Strings();
            case TokenKind::Ident:
                // These literals match in any case except 'Nan', which must match exactly; any
                // other identifier is stored as an identifier value.
                if (tok_.IsWord("True") || tok_.IsWord("False"))
                    v = FormValue::Boolean(tok_.IsWord("True"));
                else if (tok_.IsWord("nil"))
                    v.tag = ValueTag::vaNil;
                else if (tok_.text == "Nan")  // as the extended layout prints a NaN
                    v = FormValue::Extended(std::numeric_limits<long double>::quiet_NaN());
                else if (tok_.IsWord("Null") && inList)
                    Fail(QStringLiteral("Null cannot stand in a list"));
                else if (tok_.IsWord("Null"))
                    v.tag = ValueTag::vaNull;
                else if (tok_.text.size() > 255)
                    Fail(QStringLiteral("identifier longer than 255 bytes"));
                else
                    v = FormValue::Ident(tok_.text);
                Step();
                return v;
            // Symbols fall through to the bracketed forms below.
            case TokenKind::Symbol:
                break;
            case TokenKind::End:
                Fail(QStringLiteral("expected a value but the text ends"));
        }
        if (tok_.IsSymbol('['))
            return Set();
        if (tok_.IsSymbol('(')) {
            v.tag = ValueTag::vaList;
            // Items are read until ')'; if the text ends first, Value fails on the End token.
            Step();
            while (!tok_.IsSymbol(')')) v.list.push_back(Value(depth + 1, true));
            Step();
            return v;
        }
        if (tok_.IsSymbol('{')) {
            v.tag = ValueTag::vaBinary;
            // The lexer has already passed '{', so the digits are read straight from it; tok_
            // still holds '{' until the Step that follows.
            v.bytes = lexer_.HexUntilBrace();
            Step();
            return v;
        }
        if (tok_.IsSymbol('<'))
            return Collection(depth);
        Fail(QStringLiteral("expected a value but found %1").arg(Describe()));
    }

    // Turns the empty result of a number conversion into a parse error at the current token.
    template <typename T>
    T InRange(std::optional<T> v) const {
        if (!v)
            Fail(QStringLiteral("number out of range for its kind"));
        return *v;
    }

    // The suffix picks the stored kind: 's' single, 'd' date, 'c' currency in the integer field,
    // and no suffix extended. '+Inf' and '-Inf' always become extended.
    FormValue Float() const {
        FormValue v;
        if (tok_.text == "+Inf" || tok_.text == "-Inf")
            return FormValue::Extended(tok_.text[0] == '-'
                                           ? -std::numeric_limits<long double>::infinity()
                                           : std::numeric_limits<long double>::infinity());
        switch (tok_.suffix) {
            case 's':
                v.tag = ValueTag::vaSingle;
                v.real = InRange(ParseFloat(tok_.text));
                break;
            case 'd':
                v.tag = ValueTag::vaDate;
                v.real = InRange(ParseDouble(tok_.text));
                break;
            case 'c':
                v.tag = ValueTag::vaCurrency;
                v.integer = InRange(ParseCurrency(tok_.text));
                break;
            default:
                v = FormValue::Extended(InRange(ParseLongDouble(tok_.text)));
        }
        return v;
    }

    // Adjacent quoted runs and #N characters form one string; "+" joins strings.
    FormValue Strings() {
        QString text = tok_.string;
        Step();
        // "'a' + 'b' + #10" becomes one value; a '+' not followed by a string fails.
        while (tok_.IsSymbol('+')) {
            Step();
            if (tok_.kind != TokenKind::String)
                Fail(QStringLiteral("expected a string after '+' but found %1").arg(Describe()));
            text += tok_.string;
            Step();
        }
        return CompiledText(text);
    }

    // Any unit above 0xFF, surrogates included, sends the text to FormValue::Text. Otherwise each
    // unit becomes one Latin-1 byte: 'café' gives four bytes tagged vaString, and 256 bytes or
    // more give vaLString.
    static FormValue CompiledText(const QString& text) {
        for (QChar c : text)
            if (c.unicode() > 0xFF)
                return FormValue::Text(text);
        FormValue v;
        v.bytes = text.toLatin1();
        v.tag = v.bytes.size() <= 255 ? ValueTag::vaString : ValueTag::vaLString;
        return v;
    }

    // `@'path'`: the file's graphic stored as the property holds it.
    FormValue PictureFile(const QByteArray& property) {
        // Errors found after the path is read are reported at the '@', not at the following token.
        const int line = tok_.line, column = tok_.column;
        auto fail = [&](const QString& message) -> FormValue {
            throw FormTextError{line, column, message};
        };
        Step();
        if (tok_.kind != TokenKind::String)
            Fail(QStringLiteral("expected a file name in quotes after '@' but found %1")
                     .arg(Describe()));
        const QString path = tok_.string;
        Step();
        const std::optional<PictureHolder> holder = PictureHolderOf(property);
        if (!holder)
            fail(QStringLiteral("a file can only give a picture property (Name.Data)"));
        if (options_.fileDir.isEmpty())
            fail(
                QStringLiteral("a picture file needs the text's folder: compile the text from "
                               "its file"));
        // Refuses paths that could leave fileDir: 'a/../../x' cleans to '../x' and fails, while
        // 'a/../x' cleans to 'x' and is accepted. Backslashes are refused outright.
        const QString clean = QDir::cleanPath(path);
        if (path.isEmpty() || QDir::isAbsolutePath(path) || clean == u".." ||
            clean.startsWith(QStringLiteral("../")) || path.contains(u'\\'))
            fail(QStringLiteral("picture file '%1' must be a path inside the text's folder "
                                "(forward slashes, no '..')")
                     .arg(path));
        QFile file(QDir(options_.fileDir).filePath(clean));
        // The path must name a regular file that opens, so a directory fails here.
        if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read picture file '%1'").arg(path));
        // kMaxPictureFile is 64 << 20 bytes, so the message reads 64 MiB.
        if (file.size() > kMaxPictureFile)
            fail(QStringLiteral("picture file '%1' is larger than %2 MiB")
                     .arg(path)
                     .arg(kMaxPictureFile >> 20));
        QString why;
        FormValue v;
        v.tag = ValueTag::vaBinary;
        // PropertyDataOfGraphic gives the bytes the property stores, or nothing with the reason in
        // `why`.
        const std::optional<QByteArray> data = PropertyDataOfGraphic(*holder, file.readAll(), &why);
        if (!data)
            fail(QStringLiteral("picture file '%1': %2").arg(path, why));
        v.bytes = *data;
        return v;
    }

    static constexpr qint64 kMaxPictureFile = 64LL << 20;

    // Elements need a comma between them but not before the first, so '[a,]' fails because ']' is
    // not an element. Integer elements keep their source text: '$10' stays '$10'.
    FormValue Set() {
        FormValue v;
        v.tag = ValueTag::vaSet;
        Step();
        while (!tok_.IsSymbol(']')) {
            if (!v.names.isEmpty())
                Expect(',');
            // Sets of numbers are stored by the numbers' text.
            if (tok_.kind != TokenKind::Ident && tok_.kind != TokenKind::Integer)
                Fail(QStringLiteral("expected a set element but found %1").arg(Describe()));
            if (tok_.text.size() > 255)
                Fail(QStringLiteral("set element longer than 255 bytes"));
            v.names.append(tok_.text);
            Step();
        }
        Step();
        return v;
    }

    // Each item counts as one value at depth + 1, and its properties sit at depth + 2. Items hold
    // properties only, never child objects.
    FormValue Collection(int depth) {
        FormValue v;
        v.tag = ValueTag::vaCollection;
        Step();
        while (!tok_.IsSymbol('>')) {
            Count(depth + 1);
            if (!tok_.IsWord("item"))
                Fail(QStringLiteral("expected 'item' or '>' but found %1").arg(Describe()));
            FormCollectionItem item;
            Step();
            if (tok_.IsSymbol('['))
                item.index = Order();
            while (tok_.kind == TokenKind::Ident && !tok_.IsWord("end"))
                item.properties.push_back(Property(depth + 2));
            if (!tok_.IsWord("end"))
                Fail(QStringLiteral("expected a property or 'end' but found %1").arg(Describe()));
            Step();
            v.items.push_back(std::move(item));
        }
        Step();
        return v;
    }

    FormTextLexer lexer_;
    const FormParseOptions& options_;
    FormToken tok_;
    qint64 nodes_ = 0;
};

}  // namespace

// Catches only FormTextError, and fills `error` only when it is non-null.
std::optional<FormObject> ParseFormText(const QByteArray& text, FormTextError* error,
                                        const FormParseOptions& options) {
    try {
        return TextParser(text, options).ParseRoot();
    } catch (const FormTextError& e) {
        if (error)
            *error = e;
        return std::nullopt;
    }
}

}  // namespace ostra::ui
