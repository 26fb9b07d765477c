// The skin's text form as operators edit it: decompile (pictures as files) then compile keeps
// every value of every stream, on the outside fixtures and on a stream holding every kind.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include "pack_run.h"

#include "form_stream/form_stream_reader.h"
#include "form_stream/form_stream_writer.h"
#include "form_stream/picture_data.h"
#include "form_stream/resource_header.h"
#include "platform/ansi_text.h"
#include "support/temp_dir.h"

using namespace ostra;
using namespace ostra::ui;
using ostra::test::TempDir;

namespace {

// Prefixes "skin" so each call runs the skin subcommand in-process and returns its exit code and
// captured output.
test::PackRun Skin(const QStringList& args) {
    return test::RunPackCommand(QStringList{"skin"} + args);
}

// The same value as the launcher and the platform's converter read it. The text form cannot
// show an integer's width, a short string stored as a long one, a double apart from an extended,
// nor whether a string of code-page characters was stored as 8-bit or Unicode text.
::testing::AssertionResult SameValue(const FormValue& a, const FormValue& b) {
    // Builds the failure message from both values' tags and contents, so a failing property shows
    // what it was and what it became.
    auto fail = [&] {
        return ::testing::AssertionFailure()
               << "tag " << int(a.tag) << " became " << int(b.tag) << ": "
               << a.bytes.toHex().toStdString() << a.wide.toStdString() << " / "
               << b.bytes.toHex().toStdString() << b.wide.toStdString();
    };
    // vaString and vaLString carry 8-bit code-page bytes; the other text tags carry Unicode text.
    const bool a8 = a.tag == ValueTag::vaString || a.tag == ValueTag::vaLString;
    const bool b8 = b.tag == ValueTag::vaString || b.tag == ValueTag::vaLString;
    if (a.IsText() && b.IsText()) {
        // Bytes that are no text keep their bytes.
        const bool aBytes =
            a8 || (a.tag == ValueTag::vaUTF8String && !QByteArrayView(a.bytes).isValidUtf8());
        // Raw bytes that came back as an 8-bit string must match byte for byte, because no text
        // conversion may touch them.
        if (aBytes && b8)
            return a.bytes == b.bytes ? ::testing::AssertionSuccess() : fail();
        // Otherwise both sides are compared as text: the original's 8-bit bytes are decoded
        // through the ANSI code page, while an 8-bit result is read as Latin-1, so it matches only
        // when each of its bytes equals a character of the original text.
        const QString ta = a8 ? platform::FromAnsi(a.bytes) : *a.AsText();
        const QString tb = b8 ? QString::fromLatin1(b.bytes) : *b.AsText();
        return ta == tb ? ::testing::AssertionSuccess() : fail();
    }
    // Any two integer tags match on value alone, because the text form does not keep the width.
    if (a.IsInteger() && b.IsInteger())
        return a.integer == b.integer ? ::testing::AssertionSuccess() : fail();
    // Only a double turned into an extended is accepted across tags; the extended is narrowed to
    // double before the comparison.
    if (a.tag == ValueTag::vaDouble && b.tag == ValueTag::vaExtended)
        return a.real == double(*b.AsFloat()) ? ::testing::AssertionSuccess() : fail();
    // Any other change of tag, or a different number of list elements or collection items, is a
    // mismatch before anything is compared element by element.
    if (a.tag != b.tag || a.list.size() != b.list.size() || a.items.size() != b.items.size())
        return fail();
    for (size_t i = 0; i < a.list.size(); ++i)
        if (auto r = SameValue(a.list[i], b.list[i]); !r)
            return r;
    // For collection items only the presence of an index is compared here; index values are not
    // compared, because the items are cleared before the final comparison.
    for (size_t i = 0; i < a.items.size(); ++i) {
        const auto &pa = a.items[i].properties, &pb = b.items[i].properties;
        if (pa.size() != pb.size() || a.items[i].index.has_value() != b.items[i].index.has_value())
            return fail();
        // A value mismatch returns its own, more specific message; a matching value under a
        // different name returns the generic failure.
        for (size_t j = 0; j < pa.size(); ++j)
            if (auto r = SameValue(pa[j].value, pb[j].value); !r || pa[j].name != pb[j].name)
                return r ? fail() : r;
    }
    // The nested parts were checked above, so copies without them are compared with operator== to
    // cover every remaining field.
    FormValue x = a, y = b;
    x.list.clear(), y.list.clear(), x.items.clear(), y.items.clear();
    return x == y ? ::testing::AssertionSuccess() : fail();
}

// Walks both trees in parallel; SCOPED_TRACE stacks the object names, so a failure shows the path
// of nested objects that leads to it.
void ExpectSameTree(const FormObject& a, const FormObject& b) {
    SCOPED_TRACE(a.name.toStdString());
    EXPECT_EQ(a.className, b.className);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.filerFlags, b.filerFlags);
    // ASSERT leaves this call when the counts differ, so the loop below never indexes past the
    // shorter list.
    ASSERT_EQ(a.properties.size(), b.properties.size());
    for (size_t i = 0; i < a.properties.size(); ++i) {
        EXPECT_EQ(a.properties[i].name, b.properties[i].name);
        EXPECT_TRUE(SameValue(a.properties[i].value, b.properties[i].value))
            << a.properties[i].name.toStdString();
    }
    ASSERT_EQ(a.children.size(), b.children.size());
    for (size_t i = 0; i < a.children.size(); ++i) ExpectSameTree(a.children[i], b.children[i]);
}

// Decompiles `stream` with its pictures as files, compiles the text back and checks both.
FormObject RoundTrip(const QByteArray& stream, QByteArray* textOut = nullptr) {
    // The temporary folder and everything in it go away on return, so the text is copied out
    // before then.
    TempDir dir;
    const QString bin = dir.write("in.bin", stream), text = dir.file("skin.txt");
    // The pictures folder sits beside the text inside the same folder, which compile requires for
    // the @'...' file references the text contains.
    test::PackRun d = Skin({"decompile", bin, "--pictures", dir.file("art"), "-o", text});
    EXPECT_EQ(d.code, 0) << d.err.toStdString();
    test::PackRun c = Skin({"compile", text, "-o", dir.file("out.bin")});
    EXPECT_EQ(c.code, 0) << c.err.toStdString();
    if (textOut)
        *textOut = test::ReadFile(text);
    // Parses the recompiled stream; if it does not parse, the failure is recorded and an empty
    // FormObject is returned so the caller's comparison still runs.
    auto tree = ReadFormStream(test::ReadFile(dir.file("out.bin")));
    EXPECT_TRUE(tree);
    return tree.value_or(FormObject());
}

// Encodes a 5×3 image of one colour in the given Qt format, in memory; if encoding fails, the
// failure is recorded and the bytes come back empty.
QByteArray ImageFile(const char* format) {
    QImage image(5, 3, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 10));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// A one-pixel GIF (Qt reads GIF but does not write it).
const QByteArray kGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00!\xF9\x04\x01\x00\x00\x00\x00"
    ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
    43);

// Wraps raw bytes as a binary property value without any conversion.
FormValue Bin(const QByteArray& bytes) {
    FormValue v;
    v.tag = ValueTag::vaBinary;
    v.bytes = bytes;
    return v;
}

// Builds a string value of the given tag directly from bytes, bypassing the text constructors, so
// exact code-page or invalid bytes can be stored.
FormValue Str(ValueTag tag, const QByteArray& bytes) {
    FormValue v;
    v.tag = tag;
    v.bytes = bytes;
    return v;
}

}  // namespace

TEST(SkinText, EveryFixtureKeepsEveryValue) {
    OSTRA_NEED_FIXTURES("formstream");
    for (const char* name : {"01_main_form", "03_collections", "06_numbers", "abbrevia_dgAbout",
                             "glscene_FRColorEditor"}) {
        SCOPED_TRACE(name);
        const QByteArray bin = test::ReadFile(test::FixtureDir(QStringLiteral("formstream")) +
                                              u'/' + QLatin1String(name) + ".bin");
        auto original = ReadFormStream(bin);
        ASSERT_TRUE(original);
        ExpectSameTree(*original, RoundTrip(bin));
    }
}

TEST(SkinText, EveryKindOfValueAndPictureSurvivesTheLoop) {
    FormObject root;
    root.className = "TuForm";
    root.name = "MainForm";
    // Properties are appended in order; the indexes used further down (1, 2, 5, 7) depend on that
    // order.
    auto add = [&](const char* n, FormValue v) { root.properties.push_back({n, std::move(v)}); };
    add("Gbk", Str(ValueTag::vaString, "\xBF\xAA\xCA\xBC"));  // 开始 in the code page
    add("Latin", Str(ValueTag::vaString, "dispon\xEDveis"));  // not a GBK text
    add("Mixed", Str(ValueTag::vaLString, "\xD6\xD0\xFF"));   // a lead byte at the end
    // The two QChars form one surrogate pair, which the text must show as a single emoji
    // character.
    add("Wide", FormValue::Text(QStringLiteral("服务器 ") + QChar(0xD83D) + QChar(0xDE00)));
    // A lone low surrogate cannot be written as a quoted character, so the text shows it as
    // #56320, followed by the quoted 'a' and #13#10 for CR LF.
    add("Lone", FormValue::Text(QString(QChar(0xDC00)) + u"a\r\n"));
    // The bytes are not valid UTF-8, so SameValue compares them as bytes rather than as text.
    add("BadUtf8", Str(ValueTag::vaUTF8String, "a\xC3"));
    add("Quote", FormValue::Text(QStringLiteral("it's")));
    FormValue null;
    null.tag = ValueTag::vaNull;
    add("Variant", null);
    add("Color", FormValue::Integer(0x0037AFD4));
    add("Font.Color", FormValue::Integer(qint32(0xFF000008)));
    add("TransparentColorValue", FormValue::Ident("clBtnFace"));
    FormObject button;
    button.className = "TuStartBtton";
    button.name = "Start";
    for (const char* format : {"png", "bmp", "jpg", "ico"})
        button.properties.push_back(
            {QByteArray("Picture") + format + ".Data",
             Bin(*PropertyDataOfGraphic(PictureHolder::Picture, ImageFile(format)))});
    button.properties.push_back(
        {"PictureGif.Data", Bin(*PropertyDataOfGraphic(PictureHolder::Picture, kGif))});
    button.properties.push_back(
        {"Glyph.Data", Bin(*PropertyDataOfGraphic(PictureHolder::Bitmap, ImageFile("bmp")))});
    button.properties.push_back(
        {"Icon.Data", Bin(*PropertyDataOfGraphic(PictureHolder::Icon, ImageFile("ico")))});
    // Stored in ways a file cannot give back: they stay as bytes in the text.
    button.properties.push_back({"PictureOld.Data", Bin("\x0ATPNGObject" + ImageFile("png"))});
    button.properties.push_back({"PictureRaw.Data", Bin("\x09TPngImage\x01\x02")});
    button.properties.push_back({"Extra", Bin(QByteArray("\x00\x01", 2))});
    root.children.push_back(button);
    // Both children have the same object and property names, so the second set of files gets a
    // "-2" suffix, for example art/Start.Picturepng-2.png.
    root.children.push_back(button);  // the same names twice: files are not overwritten

    const QByteArray stream = *WriteFormStream(root);
    QByteArray text;
    // ExpectSameTree allows the conversions SameValue permits; the checks after it demand exact
    // equality where bytes must survive unchanged.
    const FormObject back = RoundTrip(stream, &text);
    ExpectSameTree(root, back);
    // Every byte of the 8-bit strings and every picture is kept exactly.
    for (int i : {1, 2, 5})
        EXPECT_EQ(back.properties[i].value.bytes, root.properties[i].value.bytes);
    // Index 7 is the Null variant, compared whole with operator==.
    EXPECT_EQ(back.properties[7], root.properties[7]);
    // Whole property lists are compared, so every picture that passed through a file must come
    // back with identical bytes.
    EXPECT_EQ(back.children[0].properties, root.children[0].properties);
    EXPECT_EQ(back.children[1].properties, root.children[1].properties);

    // The checks below fix the visible format: code-page text quoted, non-GBK bytes as #codes,
    // quotes doubled, integers shown as in the list, and picture references as @'art/…' paths.
    const std::string t = text.toStdString();
    for (const char* shown :
         {"Gbk = '开始'", "Latin = 'dispon'#237'veis'", "Mixed = #214#208#255", "Wide = '服务器 😀'",
          "Lone = #56320'a'#13#10", "Quote = 'it''s'", "Variant = Null", "Color = $0037AFD4",
          "Font.Color = -16777208", "TransparentColorValue = clBtnFace",
          "Picturepng.Data = @'art/Start.Picturepng.png'",
          "PictureGif.Data = @'art/Start.PictureGif.gif'",
          "Picturejpg.Data = @'art/Start.Picturejpg.jpg'", "Glyph.Data = @'art/Start.Glyph.bmp'",
          "Icon.Data = @'art/Start.Icon.ico'", "Picturepng.Data = @'art/Start.Picturepng-2.png'"})
        EXPECT_NE(t.find(shown), std::string::npos) << shown << "\n" << t;
    EXPECT_NE(t.find("PictureOld.Data = {"), std::string::npos);
    EXPECT_NE(t.find("Extra = {\n      0001\n    }"), std::string::npos);
}

TEST(SkinText, PictureFilesAreCheckedAndStayBesideTheText) {
    TempDir dir;
    dir.write("art/x.png", ImageFile("png"));
    dir.write("art/x.bmp", ImageFile("bmp"));
    dir.write("art/notes.txt", "hello");
    struct {
        const char* line;
        const char* error;  // empty: compiles
    } cases[] = {
        {"Picture.Data = @'art/x.png'", ""},
        {"Glyph.Data = @'art/x.bmp'", ""},
        {"Glyph.Data = @'art/x.png'", "a bitmap property takes a BMP file"},
        {"Picture.Data = @'art/notes.txt'", "not a PNG, BMP, JPEG, GIF or ICO file"},
        {"Picture.Data = @'art/missing.png'", "cannot read picture file 'art/missing.png'"},
        {"Picture.Data = @'../x.png'", "must be a path inside the text's folder"},
        {"Picture.Data = @'/etc/passwd'", "must be a path inside the text's folder"},
        {"Caption = @'art/x.png'", "only give a picture property"},
        {"Picture.Data = @art", "expected a file name in quotes"},
    };
    // The same skin.txt is overwritten for each case, so no case sees another case's text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const QString text =
            dir.write("skin.txt", QByteArray("object M: TuForm\n  ") + c.line + "\nend\n");
        test::PackRun r = Skin({"compile", text, "-o", dir.file("out.bin")});
        if (!*c.error) {
            EXPECT_EQ(r.code, 0) << r.err.toStdString();
            continue;
        }
        EXPECT_EQ(r.code, 2);
        // The column differs from case to case, so only the file name and line are checked, plus
        // the message.
        EXPECT_TRUE(r.err.contains("skin.txt: line 2, column ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.error)) << r.err.toStdString();
    }
    // The loop refuses a pictures' folder the text could not name.
    const QString bin = dir.file("out.bin");
    test::PackRun d = Skin({"decompile", bin, "--pictures", "/tmp", "-o", dir.file("t.txt")});
    EXPECT_EQ(d.code, 2);
    EXPECT_TRUE(d.err.contains("inside the folder of the text")) << d.err.toStdString();
}
