// Each value type: how it is rendered, and that it survives the binary and the text round trip.
#include <gtest/gtest.h>

#include "form_print_to.h"

#include <limits>

#include "form_stream/form_stream_reader.h"
#include "form_stream/form_stream_writer.h"
#include "form_stream/form_text_parser.h"
#include "form_stream/form_text_printer.h"

using namespace ostra::ui;

namespace {

// Wraps one value as property A of a root 'F: TForm', the shape every expected text in Cases()
// assumes.
FormObject Holding(const FormValue& v) {
    FormObject o;
    o.className = "TForm";
    o.name = "F";
    o.properties.push_back({"A", v});
    return o;
}

// These builders set the tag and one payload field directly, so a case can carry a tag that
// FormValue's own factories would not pick, such as int32 for the number 5.
FormValue Tagged(ValueTag tag) {
    FormValue v;
    v.tag = tag;
    return v;
}

FormValue Int(ValueTag tag, qint64 n) {
    FormValue v = Tagged(tag);
    v.integer = n;
    return v;
}

FormValue Real(ValueTag tag, double d) {
    FormValue v = Tagged(tag);
    v.real = d;
    return v;
}

FormValue Bytes(ValueTag tag, const QByteArray& b) {
    FormValue v = Tagged(tag);
    v.bytes = b;
    return v;
}

FormValue Wide(const QString& s) {
    FormValue v = Tagged(ValueTag::vaWString);
    v.wide = s;
    return v;
}

FormValue List(std::vector<FormValue> items) {
    FormValue v = Tagged(ValueTag::vaList);
    v.list = std::move(items);
    return v;
}

FormValue Collection(std::vector<FormCollectionItem> items) {
    FormValue v = Tagged(ValueTag::vaCollection);
    v.items = std::move(items);
    return v;
}

FormValue Set(QList<QByteArray> names) {
    FormValue v = Tagged(ValueTag::vaSet);
    v.names = std::move(names);
    return v;
}

struct ValueCase {
    const char* what;
    FormValue value;
    std::string text;   // the lines of property A, after "  A"
    // When this is false the text is still printed and compared, but the parse is neither required
    // to succeed nor compared.
    bool textKeepsTag;  // compiling the text gives the same tag back
};

std::vector<ValueCase> Cases() {
    // Two items: the first has no index and holds Text = 'x', the second has index 7 and no
    // properties.
    const FormValue item =
        Collection({{std::nullopt, {{"Text", FormValue::Text("x")}}}, {FormValue::Integer(7), {}}});
    // Worked values: currency 123456 is stored scaled by 10000 and prints as 12.3456c; 33 binary
    // bytes print as one line of 32 (64 hex digits) and one line with the last byte; 64 'a's plus
    // "b#" break after the 64th character into two pieces joined by '+'; the code beyond the BMP
    // prints as its two UTF-16 units.
    return {
        {"int8", Int(ValueTag::vaInt8, -128), " = -128", true},
        {"int16", Int(ValueTag::vaInt16, 300), " = 300", true},
        {"int32", Int(ValueTag::vaInt32, -70000), " = -70000", true},
        {"int64", Int(ValueTag::vaInt64, std::numeric_limits<qint64>::min()),
         " = -9223372036854775808", true},
        {"wide int32", Int(ValueTag::vaInt32, 5), " = 5", false},
        {"extended", FormValue::Extended(-1.25L), " = -1.25000000000000000000E+0000", true},
        {"extended inf", FormValue::Extended(std::numeric_limits<long double>::infinity()),
         " =                          +Inf", false},
        {"double", Real(ValueTag::vaDouble, 0.1), " =  1.00000000000000005551E-0001", false},
        {"single", Real(ValueTag::vaSingle, 1.5), " = 1.5s", true},
        {"currency", Int(ValueTag::vaCurrency, 123456), " = 12.3456c", true},
        {"currency min", Int(ValueTag::vaCurrency, std::numeric_limits<qint64>::min()),
         " = -922337203685477.5808c", true},
        {"date", Real(ValueTag::vaDate, 45000.5), " = 45000.5d", true},
        {"string", Bytes(ValueTag::vaString, "it's\t\x7f~"), " = 'it''s'#9#127'~'", true},
        {"empty string", Bytes(ValueTag::vaString, ""), " = ''", true},
        {"lstring", Bytes(ValueTag::vaLString, "a"), " = 'a'", false},
        // Codes below 256 compile to an 8-bit string of those bytes.
        {"ansi bytes", Bytes(ValueTag::vaString, "\xD6\xD0"), " = #214#208", true},
        {"long string", Bytes(ValueTag::vaString, QByteArray(64, 'a') + "b#"),
         " =\n    '" + std::string(64, 'a') + "' +\n    'b#'", true},
        {"wide string", Wide(QStringLiteral("中x")), " = #20013'x'", true},
        {"utf8 string", Bytes(ValueTag::vaUTF8String, "caf\xC3\xA9\xE4\xB8\xAD"),
         " = 'caf'#233#20013", true},
        {"utf8 string of codes below 256", Bytes(ValueTag::vaUTF8String, "caf\xC3\xA9"),
         " = 'caf'#233", false},
        {"utf8 beyond the BMP", Bytes(ValueTag::vaUTF8String, "\xF0\x9F\x98\x80"),
         " = #55357#56832", false},
        {"ident", FormValue::Ident("alClient"), " = alClient", true},
        {"true", FormValue::Boolean(true), " = True", true},
        {"false", FormValue::Boolean(false), " = False", true},
        {"nil", Tagged(ValueTag::vaNil), " = nil", true},
        {"Null", Tagged(ValueTag::vaNull), " = Null", true},
        {"empty set", Set({}), " = []", true},
        {"set", Set({"fsBold", "fsItalic"}), " = [fsBold, fsItalic]", true},
        {"empty binary", Bytes(ValueTag::vaBinary, ""), " = {\n  }", true},
        {"binary", Bytes(ValueTag::vaBinary, QByteArray(33, '\xAB')),
         " = {\n    " + QByteArray("AB").repeated(32).toStdString() + "\n    AB\n  }", true},
        {"empty list", List({}), " = (  )", true},
        {"list", List({FormValue::Integer(1), List({}), FormValue::Text("s")}),
         " = (\n    1\n    (    )\n    's'\n  )", true},
        {"empty collection", Collection({}), " = <>", true},
        {"collection", item, " = <  \n    item\n      Text = 'x'\n    end  \n    item[7]\n    end>",
         true},
        {"collection in a list", List({item}),
         " = (\n    <    \n      item\n        Text = 'x'\n      end    \n      item[7]\n      "
         "end>\n  )",
         true},
    };
}

// Every case must survive writer and reader unchanged, and must print exactly its expected text;
// only cases with textKeepsTag must also parse back to the same tree.
TEST(FormValues, EachTypeRendersAndRoundTrips) {
    for (const ValueCase& c : Cases()) {
        // Adds the case name to every failure message raised in this iteration.
        SCOPED_TRACE(c.what);
        const FormObject root = Holding(c.value);
        QString error;
        auto bin = WriteFormStream(root, &error);
        ASSERT_TRUE(bin) << error.toStdString();
        auto back = ReadFormStream(*bin, &error);
        ASSERT_TRUE(back) << error.toStdString();
        EXPECT_EQ(*back, root);

        const QByteArray text = PrintFormText(root);
        EXPECT_EQ(text.toStdString(), "object F: TForm\n  A" + c.text + "\nend\n");
        // Parsed before the skip, so every case's text still goes through the parser.
        auto parsed = ParseFormText(text);
        if (!c.textKeepsTag)
            continue;
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed, root);
    }
}

// Integers take the narrowest tag whose signed range holds them: 127 fits int8 but 128 needs
// int16, and -2147483649 is one below the int32 minimum, so it needs int64.
TEST(FormValues, TheWriterChoosesTagsAsTheToolkitDoes) {
    struct {
        qint64 n;
        ValueTag tag;
    } ints[] = {{127, ValueTag::vaInt8},           {-128, ValueTag::vaInt8},
                {128, ValueTag::vaInt16},          {-32768, ValueTag::vaInt16},
                {32768, ValueTag::vaInt32},        {-2147483648LL, ValueTag::vaInt32},
                {2147483648LL, ValueTag::vaInt64}, {-2147483649LL, ValueTag::vaInt64}};
    for (auto c : ints) EXPECT_EQ(FormValue::Integer(c.n).tag, c.tag) << c.n;

    // Worked byte counts: "café" is 5 bytes in UTF-8 against 8 in UTF-16, "é" ties at 2 and 2 and
    // takes UTF-16, and "服务器" is 9 against 6; 256 'a's are too long for a short string.
    struct {
        QString text;
        ValueTag tag;
    } texts[] = {{"abc", ValueTag::vaString},
                 {QString(256, 'a'), ValueTag::vaLString},
                 {QStringLiteral("café"), ValueTag::vaUTF8String},  // UTF-8 is shorter
                 {QStringLiteral("é"), ValueTag::vaWString},        // not shorter
                 {QStringLiteral("服务器"), ValueTag::vaWString},
                 {QString(QChar(0xD800)), ValueTag::vaWString}};  // no UTF-8 form
    for (const auto& c : texts) {
        const FormValue v = FormValue::Text(c.text);
        EXPECT_EQ(v.tag, c.tag) << c.text.toStdString();
        // Whatever tag is chosen, AsText must return the original characters unchanged.
        EXPECT_EQ(v.AsText(), c.text);
    }
}

TEST(FormValues, Accessors) {
    // AsInteger gives a value only for integer tags; a string holding "3" yields nothing rather
    // than a conversion.
    EXPECT_EQ(Int(ValueTag::vaInt16, 300).AsInteger(), 300);
    EXPECT_FALSE(FormValue::Text("3").AsInteger());
    EXPECT_EQ(FormValue::Boolean(true).AsBoolean(), true);
    // In the same way, AsBoolean does not accept an identifier that is spelled True.
    EXPECT_FALSE(FormValue::Ident("True").AsBoolean());
    // Currency is held as an integer scaled by 10000, so 15000 reads as 1.5.
    EXPECT_EQ(Int(ValueTag::vaCurrency, 15000).AsFloat(), 1.5L);
    EXPECT_EQ(FormValue::Extended(0.25L).AsFloat(), 0.25L);
    // A decoder for 8-bit strings that maps these two bytes to one character and anything else to
    // an empty string.
    auto gbk = [](const QByteArray& b) {
        return b == "\xD6\xD0" ? QStringLiteral("中") : QString();
    };
    EXPECT_EQ(Bytes(ValueTag::vaString, "\xD6\xD0").AsText(gbk), QStringLiteral("中"));
    // With no decoder, each byte is taken as its own code point.
    EXPECT_EQ(Bytes(ValueTag::vaString, "\xE9").AsText(), QStringLiteral("é"));

    FormTextOptions options;
    // The printer decodes 8-bit strings with decodeAnsi, so the two bytes print as the single code
    // #20013 instead of #214#208 as in the "ansi bytes" case.
    options.decodeAnsi = gbk;
    EXPECT_EQ(PrintFormText(Holding(Bytes(ValueTag::vaString, "\xD6\xD0")), options),
              "object F: TForm\n  A = #20013\nend\n");
}

// The grandchild carries both the inherited and the inline flag and prints as 'inherited'; the
// nameless child prints only its class and position.
TEST(FormValues, ObjectHeadersKeepFlagsAndPositions) {
    FormObject root = Holding(FormValue::Integer(1));
    auto child = [](quint8 flags, std::optional<FormValue> pos, const char* name) {
        FormObject c;
        c.className = "TPanel";
        c.name = name;
        c.filerFlags = flags;
        c.childPos = pos;
        return c;
    };
    // B's position keeps its int16 tag through the stream even though 3 would fit int8, because
    // the tree comparison below also checks tags.
    root.children = {child(ffInherited, std::nullopt, "A"),
                     child(ffInline | ffChildPos, Int(ValueTag::vaInt16, 3), "B"),
                     child(ffChildPos, FormValue::Integer(-2), ""), child(0, std::nullopt, "D")};
    root.children[3].flagByte = true;  // a header byte with no flag set survives a rewrite
    root.children[0].children = {child(ffInherited | ffInline, std::nullopt, "E")};

    auto bin = WriteFormStream(root);
    ASSERT_TRUE(bin);
    EXPECT_EQ(ReadFormStream(*bin), root);
    EXPECT_EQ(PrintFormText(root).toStdString(),
              "object F: TForm\n  A = 1\n"
              "  inherited A: TPanel\n    inherited E: TPanel\n    end\n  end\n"
              "  inline B: TPanel[3]\n  end\n"
              "  object TPanel[-2]\n  end\n"
              "  object D: TPanel\n  end\n"
              "end\n");
}

}  // namespace
