// The readable text form: what a person writes by hand, syntax errors with their position, and
// the text -> stream -> text round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "form_print_to.h"

#include "form_stream/form_stream_reader.h"
#include "form_stream/form_stream_writer.h"
#include "form_stream/form_text_parser.h"
#include "form_stream/form_text_printer.h"

using namespace ostra::ui;

namespace {

// The source mixes keyword case ('OBJECT', 'Object', 'End', 'end'), CRLF line ends, a string
// joined with '+', hex and decimal character codes, a method reference, hex bytes split across a
// line, an indexed collection item and two child headers; each check below confirms that one of
// these was taken in.
TEST(FormText, TakesWhatAPersonWrites) {
    const QByteArray text =
        "\xEF\xBB\xBF"
        "OBJECT MainForm: TuForm\r\n"
        "  caption = '服务器' +\r\n"
        "    ' list'\r\n"
        "  Font.Name = '宋体'\r\n"
        "  Hint = #$4E2D#20013\r\n"
        "  Visible = true\r\n"
        "  Lines.Strings = ('a' 'b')\r\n"
        "  OnClick = Frame1.ButtonClick\r\n"
        "  Data = {01 02\r\n    0a}\r\n"
        "  Items = <item [2] Caption = 'x' END>\r\n"
        "  Numbers = [0,1]\r\n"
        "  Object Child: TButton [1]\r\n"
        "  end\r\n"
        "  inline TLabel\r\n"
        "  End\r\n"
        "end\r\n";
    FormTextError error;
    auto tree = ParseFormText(text, &error);
    ASSERT_TRUE(tree) << error.ToString().toStdString();
    EXPECT_EQ(tree->name, "MainForm");
    EXPECT_EQ(tree->className, "TuForm");
    // Looks a property up by its name exactly as written, so 'caption' keeps its lower case and a
    // dotted name such as 'Font.Name' is one name.
    auto value = [&](const char* name) { return tree->FindProperty(name)->value; };

    // "服务器 list" is shorter in UTF-8 (14 bytes) than in UTF-16 (16): the toolkit picks UTF-8.
    EXPECT_EQ(value("caption").tag, ValueTag::vaUTF8String);
    EXPECT_EQ(value("caption").AsText(), QStringLiteral("服务器 list"));
    // "宋体" is 6 bytes in UTF-8 but only 4 in UTF-16, so here the wide tag wins.
    EXPECT_EQ(value("Font.Name").tag, ValueTag::vaWString);
    EXPECT_EQ(value("Font.Name").AsText(), QStringLiteral("宋体"));
    // #$4E2D is the hexadecimal spelling of code 20013, so both codes give the same character and
    // join into one two-character string.
    EXPECT_EQ(value("Hint").AsText(), QStringLiteral("中中"));
    EXPECT_EQ(value("Visible").tag, ValueTag::vaTrue);
    // Two strings in parentheses with no '+' between them stay two list items; '+' would have
    // joined them into one.
    ASSERT_EQ(value("Lines.Strings").list.size(), 2u);
    // A dotted name on the right of '=' is kept whole as one identifier.
    EXPECT_EQ(value("OnClick").tag, ValueTag::vaIdent);
    EXPECT_EQ(value("OnClick").bytes, "Frame1.ButtonClick");
    // A line break and spaces may fall between hex digits inside the braces, and lower-case "0a"
    // reads as byte 10.
    EXPECT_EQ(value("Data").bytes, QByteArray("\x01\x02\x0A"));
    ASSERT_EQ(value("Items").items.size(), 1u);
    // The [2] after 'item' becomes the item's index, held as an integer value.
    EXPECT_EQ(value("Items").items[0].index, FormValue::Integer(2));
    // Set members are kept as their spelled names, so the digits stay the texts "0" and "1", not
    // numbers.
    EXPECT_EQ(value("Numbers").names, QList<QByteArray>({"0", "1"}));

    ASSERT_EQ(tree->children.size(), 2u);
    // A bracketed number after the class sets the child-position flag and stores the position.
    EXPECT_EQ(tree->children[0].filerFlags, ffChildPos);
    EXPECT_EQ(tree->children[0].childPos, FormValue::Integer(1));
    // 'inline' followed only by a class gives the inline flag and an empty object name.
    EXPECT_EQ(tree->children[1].filerFlags, ffInline);
    EXPECT_TRUE(tree->children[1].name.isEmpty());
    EXPECT_EQ(tree->children[1].className, "TLabel");
}

// Columns count characters, not bytes: in the '中 = 1 ?' case the '?' is column 9, where counting
// UTF-8 bytes would give 11.
TEST(FormText, SyntaxErrorsNameLineAndColumn) {
    struct {
        QByteArray text;
        int line;
        // In the nesting case the first '(' sits at column 7, so column 207 is the 201st '(', the
        // bracket that goes one level too deep.
        int column;
        // Matched with contains(), so it need only be part of the full message.
        const char* message;
    } cases[] = {
        {"thing F: TForm end", 1, 1, "expected 'object', 'inherited' or 'inline'"},
        {"object F: TForm\n  A 1\nend", 2, 5, "expected '=' but found '1'"},
        {"object F: TForm\n  A = 'abc\nend", 2, 7, "string not closed"},
        {"object F: TForm\n  A = 1\n", 3, 1, "found the end of the text"},
        {"object F: TForm\n  A = {0G}\nend", 2, 9, "not a hex digit"},
        {"object F: TForm\n  A = {012}\nend", 2, 11, "odd number of hex digits"},
        {"object F: TForm\n  A = 99999999999999999999\nend", 2, 7, "64-bit range"},
        {"object F: TForm\n  A = 1.5E99999\nend", 2, 7, "out of range"},
        {"object F: TForm\n  A = 12ab\nend", 2, 7, "malformed number"},
        {"object F: TForm\n  A = #1114112\nend", 2, 7, "beyond Unicode"},
        {"object F: TForm\n  A = [a b]\nend", 2, 10, "expected ','"},
        {"object F: TForm\n  A = 'x' +\nend", 3, 1, "expected a string after '+'"},
        {"object F: TForm\n  A = 'caf\xE9'\nend", 2, 7, "not UTF-8"},
        {"object F: TForm\n  中 = 1 ?\nend", 2, 9, "unexpected character '?'"},
        {"object F: TForm\n  A = <item B = 1>\nend", 2, 18, "expected a property or 'end'"},
        {"object F: TForm\n  object C: T[x]\n  end\nend", 2, 15, "expected a whole number"},
        {"object F: TForm end end", 1, 21, "text after the final 'end'"},
        {"object F: TForm\n  A = " + QByteArray(300, '(') + "\nend", 2, 207, "nested deeper"},
        {"object F: TForm\n  A = (1 Null)\nend", 2, 10, "Null cannot stand in a list"},
        {"object F: TForm\n  A.Data = @'x.png'\nend", 2, 12, "needs the text's folder"},
        {"object F: TForm\n  Caption = @'x.png'\nend", 2, 13, "only give a picture property"},
    };
    for (const auto& c : cases) {
        FormTextError error;
        // The text is printed with each failure so that the broken case can be found among the
        // others.
        EXPECT_FALSE(ParseFormText(c.text, &error)) << c.text.toStdString();
        EXPECT_EQ(error.line, c.line) << c.text.toStdString();
        EXPECT_EQ(error.column, c.column) << c.text.toStdString();
        EXPECT_TRUE(error.message.contains(c.message)) << error.ToString().toStdString();
    }
}

// The printed form of a tree with long strings, flags, nesting and every kind of value.
constexpr char kCanonical[] = R"(object Main: TuForm
  Caption =
    '0123456789012345678901234567890123456789012345678901234567890123' +
    '4567'#13#10#20013
  Tag = -1
  Items = <  
    item[0]
      Lines = (
        'short'
        'abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij1234' +
        'x'
        [a]
        {
          FF
        }
      )
    end>
  Ratio =  2.50000000000000000000E-0001
  Size = 1.25s
  Price = -3.5c
  When = 1.5d
  inline Frame: TFrame[2]
    inherited Edit: TEdit
      Text = ''
    end
  end
end
)";

// Printing the parsed text must give back the same bytes, including the trailing spaces after '<',
// the space held for the sign of a positive extended float, and long strings split into
// 64-character pieces.
TEST(FormText, TextRoundTripsThroughTheStream) {
    FormTextError error;
    auto tree = ParseFormText(kCanonical, &error);
    ASSERT_TRUE(tree) << error.ToString().toStdString();
    EXPECT_EQ(PrintFormText(*tree).toStdString(), kCanonical);
    auto bin = WriteFormStream(*tree);
    ASSERT_TRUE(bin);
    auto back = ReadFormStream(*bin);
    ASSERT_TRUE(back);
    // Tree equality compares tags too, so this shows that the reader restores each tag the writer
    // chose.
    EXPECT_EQ(*back, *tree);
    EXPECT_EQ(PrintFormText(*back).toStdString(), kCanonical);
}

// The readable form: characters in quotes, colours in hexadecimal, Null, and the values the
// other forms have no text for coming back as extended floats of the same value.
TEST(FormText, ReadableFormReadsBackToTheSameValues) {
    // Built by hand so that it can hold an infinity and a NaN under the single and date tags,
    // which no text can produce.
    FormObject root;
    root.className = "TuForm";
    root.name = "M";
    auto add = [&](const char* name, FormValue v) { root.properties.push_back({name, v}); };
    auto real = [](ValueTag tag, double d) {
        FormValue v;
        v.tag = tag;
        v.real = d;
        return v;
    };
    const double inf = std::numeric_limits<double>::infinity();
    add("Caption", FormValue::Text(QStringLiteral("开始游戏\t")));
    // Printed in the readable form as '$' and eight hex digits, as checked below.
    add("Font.Color", FormValue::Integer(0x00D8E4E8));
    add("Nothing", [] {
        FormValue v;
        v.tag = ValueTag::vaNull;
        return v;
    }());
    add("Big", FormValue::Extended(std::numeric_limits<long double>::infinity()));
    add("Small", real(ValueTag::vaSingle, -inf));
    add("Odd", real(ValueTag::vaDate, std::numeric_limits<double>::quiet_NaN()));
    FormTextOptions options;
    options.readable = true;
    const QByteArray text = PrintFormText(root, options);
    // The tab must leave the quotes as #9, while the CJK characters stay inside them.
    EXPECT_NE(text.indexOf("Caption = '开始游戏'#9\n"), -1) << text.toStdString();
    EXPECT_NE(text.indexOf("Font.Color = $00D8E4E8\n"), -1) << text.toStdString();
    EXPECT_NE(text.indexOf("Nothing = Null\n"), -1) << text.toStdString();
    FormTextError error;
    auto back = ParseFormText(text, &error);
    ASSERT_TRUE(back) << error.ToString().toStdString();
    const auto& p = back->properties;
    EXPECT_EQ(p[0].value.AsText(), QStringLiteral("开始游戏\t"));
    EXPECT_EQ(p[1].value.AsInteger(), 0x00D8E4E8);
    EXPECT_EQ(p[2].value.tag, ValueTag::vaNull);
    // Compared whole, tag included: an extended infinity keeps its tag through the text.
    EXPECT_EQ(p[3].value, root.properties[3].value);
    EXPECT_EQ(*p[4].value.AsFloat(), -std::numeric_limits<long double>::infinity());
    // NaN never equals itself, so isnan is the only usable check.
    EXPECT_TRUE(std::isnan(*p[5].value.AsFloat()));
    // The stream holds a Null property as its own tag.
    auto bin = WriteFormStream(*back);
    ASSERT_TRUE(bin);
    EXPECT_EQ(ReadFormStream(*bin), *back);
}

}  // namespace
