// Damaged streams, headers and trees give an error that says where, never a crash or a read
// outside the data.
#include <gtest/gtest.h>

#include "form_print_to.h"

#include "form_stream/form_stream_reader.h"
#include "form_stream/form_stream_writer.h"
#include "form_stream/form_text_parser.h"
#include "form_stream/resource_header.h"

using namespace ostra::ui;

namespace {

// One of every value type, nested objects with filer flags and a positioned collection item.
constexpr char kEveryType[] = R"(object F: TForm
  I8 = 1
  I16 = 300
  I32 = 70000
  I64 = 5000000000
  X = 1.5
  S = 'abc'
  L = 'x' + 'y'
  W = #20013
  U = 'caf'#233
  Id = alClient
  T = True
  N = nil
  Set = [a, b]
  Bin = {0102}
  List = (1 'a' ())
  Coll = <item[2] A = 1 end item end>
  Sg = 1.5s
  C = 2.5c
  D = 3.5d
  inherited C1: TPanel[3]
    inline C2: TFrame
    end
  end
end
)";

// Parses the text form and writes it to binary, yielding a stream that holds every value type. The
// text must parse, and the write must succeed or value() throws.
QByteArray EveryType() {
    auto tree = ParseFormText(kEveryType);
    EXPECT_TRUE(tree);
    return WriteFormStream(*tree).value();
}

// The four bytes of v exactly as they lie in memory, used to splice length fields into hand-made
// streams.
QByteArray Le32(quint32 v) {
    return QByteArray(reinterpret_cast<const char*>(&v), 4);
}

// "TPF0", an object TForm named F with one property A whose value is `value`.
QByteArray WithValue(const QByteArray& value) {
    // Wraps the given value bytes between a fixed prefix and two zero bytes. Any read error in a
    // case then comes from the value alone.
    return QByteArray(
               "TPF0\x05TForm\x01"
               "F\x01"
               "A") +
           value + QByteArray(2, '\0');
}

// The full stream must read first, so each failure below comes from the cut. Every proper prefix,
// from the empty one at n = 0 up to one byte short, must fail. Its message must start with the
// damage text that names the byte offset.
TEST(FormDamage, EveryTruncationIsAnError) {
    const QByteArray bin = EveryType();
    ASSERT_TRUE(ReadFormStream(bin));
    for (qsizetype n = 0; n < bin.size(); ++n) {
        QString error;
        EXPECT_FALSE(ReadFormStream(bin.left(n), &error)) << n;
        EXPECT_TRUE(error.startsWith("damaged form stream at byte")) << n;
    }
}

// Each stream carries one fault, and the reader must refuse it with a message holding the given
// phrase. The huge-length cases claim up to 0xFFFFFFFF bytes before a few real ones. The reader
// must compare the claim against what remains instead of reading past the end. The depth and
// value-count cases check the reader's caps of 200 levels and 250000 values.
TEST(FormDamage, BadTagsAndLengths) {
    struct {
        const char* what;
        QByteArray stream;
        const char* message;
    } cases[] = {
        {"no signature", "TPF1\x05TForm\x00\x00\x00", "no TPF0 signature"},
        {"unknown tag", WithValue("\x16"), "unknown value tag 22"},
        {"item without a list", WithValue(QByteArray("\x0E\x02\x01\x09", 4)),
         "does not start with a list"},
        {"item order not an integer", WithValue(QByteArray("\x0E\x06\x01x\x01\x00\x00", 7)),
         "not an integer"},
        {"child position not an integer", QByteArray("TPF0\xF2\x08\x01T\x00\x00\x00", 11),
         "not an integer"},
        {"no class name", QByteArray("TPF0\x00\x00\x00\x00", 8), "without a class name"},
        {"huge string", WithValue("\x0C" + Le32(0xFFFFFFFF) + "abc"), "more than the stream holds"},
        {"huge wide string", WithValue("\x12" + Le32(0x80000001) + "ab"),
         "more than the stream holds"},
        {"huge binary", WithValue("\x0A" + Le32(0x7FFFFFFF)), "more than the stream holds"},
        {"deep lists", WithValue(QByteArray(100000, '\x01')), "nested deeper than 200"},
        {"too many values", WithValue("\x01" + QByteArray(300'000, '\x0D') + '\0'),
         "more than 250000 values"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(ReadFormStream(c.stream, &error)) << c.what;
        EXPECT_TRUE(error.contains(c.message)) << c.what << ": " << error.toStdString();
    }
}

TEST(FormDamage, ResourceHeaders) {
    const QByteArray stream = EveryType();
    // Builds a resource header: fixed leading bytes, the resource name, two more fixed bytes, then
    // the claimed data size as four bytes from Le32.
    auto header = [&](const QByteArray& name, quint32 size) -> QByteArray {
        return QByteArray("\xFF\x0A\x00", 3) + name + QByteArray("\x30\x10", 2) + Le32(size);
    };
    // Named and numbered resources both carry the stream.
    EXPECT_EQ(FormStreamFromFile(header(QByteArray("TFORM1\0", 7), stream.size()) + stream),
              stream);
    // A numbered resource name must unwrap to the same stream as a named one whose name ends in a
    // zero byte.
    EXPECT_EQ(FormStreamFromFile(header(QByteArray("\xFF\x01\x00", 3), stream.size()) + stream),
              stream);

    // Each file is refused with a message holding the phrase. The cases are: a file that is
    // neither form nor resource; a name with no terminator; a header cut off before its size; a
    // size one byte larger than the data; and a sound header whose four data bytes are not a form
    // stream.
    struct {
        QByteArray file;
        const char* message;
    } cases[] = {
        {"MZ\x90\x00", "neither a form stream"},
        {QByteArray("\xFF\x0A\x00TFORM1", 9), "name does not end"},
        {QByteArray("\xFF\x0A\x00T\x00\x30\x10", 7), "cut short"},
        {header(QByteArray("T\0", 2), stream.size() + 1) + stream, "claims"},
        {header(QByteArray("T\0", 2), 4) + "ABCD", "does not hold a form stream"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(FormStreamFromFile(c.file, &error)) << c.message;
        EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
    }
}

// The writer must refuse trees that binary streams cannot express, rather than write something the
// reader would misread. The base object writes cleanly, so each case fails only through its one
// changed field.
TEST(FormDamage, TreesTheFormatCannotHold) {
    FormObject base;
    base.className = "TForm";
    ASSERT_TRUE(WriteFormStream(base));
    auto withValue = [&](FormValue v) {
        FormObject o = base;
        o.properties.push_back({"A", std::move(v)});
        return o;
    };
    // The value is built as a small integer, then given 300 without its tag changing, so 300 no
    // longer fits that tag.
    FormValue wideInt8 = FormValue::Integer(1);
    wideInt8.integer = 300;
    FormValue nullInList;  // its tag would end the list
    nullInList.tag = ValueTag::vaList;
    nullInList.list.resize(1);
    nullInList.list[0].tag = ValueTag::vaNull;
    FormValue emptySetName;
    emptySetName.tag = ValueTag::vaSet;
    emptySetName.names = {""};
    // A collection item whose order value, 5000000000, needs more than 32 bits.
    FormValue wideOrder;
    wideOrder.tag = ValueTag::vaCollection;
    wideOrder.items.push_back({FormValue::Integer(5000000000), {}});
    // A short-string tag holding 256 bytes, one more than the 255 it allows.
    FormValue longShort;
    longShort.tag = ValueTag::vaString;
    longShort.bytes = QByteArray(256, 'a');
    // Three copies of the base, each with one bad field: no class name, a 256-byte name, and a
    // child position set while its flag is not.
    FormObject noClass = base, longName = base, strayPos = base;
    noClass.className.clear();
    longName.name = QByteArray(256, 'n');
    strayPos.childPos = FormValue::Integer(1);

    struct {
        FormObject tree;
        const char* message;
    } cases[] = {
        {noClass, "without a class name"},
        {longName, "longer than 255 bytes"},
        {strayPos, "child position without its flag"},
        {withValue(wideInt8), "does not fit its integer tag"},
        {withValue(nullInList), "Null value inside a list"},
        {withValue(emptySetName), "empty name in a set"},
        {withValue(wideOrder), "wider than 32 bits"},
        {withValue(longShort), "longer than 255 bytes"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(WriteFormStream(c.tree, &error)) << c.message;
        EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
    }
}

}  // namespace
