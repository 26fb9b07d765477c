// Free Pascal's converters, where fpc is installed, as an independent check on random trees:
// its rendering of our stream equals ours, and its compilation of our text (long strings
// wrapped with "+" included) holds the same values.
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "form_print_to.h"
#include "form_stream/form_stream_reader.h"
#include "form_stream/form_stream_writer.h"
#include "form_stream/form_text_parser.h"
#include "form_stream/form_text_printer.h"
#include "support/temp_dir.h"

using namespace ostra::ui;

namespace {

// Succeeds only if the program ends within 120000 ms, exits normally and returns code 0.
bool RunProgram(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Values of the kinds both converters know (Free Pascal has no single, currency, date or
// double, and no collection order), strings of at most `maxChars` characters. `unreadable` adds
// what Free Pascal prints but cannot read back: infinities and NaNs, and a child position on an
// object without a name.
class TreeMaker {
  public:
    // A given seed always builds the same tree, so a seed named in a failure can be rebuilt.
    TreeMaker(quint64 seed, int maxChars, bool unreadable)
        : rng_(seed), maxChars_(maxChars), unreadable_(unreadable) {}

    // Names are left empty one time in five; properties are numbered downwards from at most P11;
    // children appear only at depths 0 and 1, up to three each.
    FormObject Object(int depth) {
        FormObject o;
        o.className = "TThing" + QByteArray::number(Pick(100));
        o.name = Pick(5) ? "Name" + QByteArray::number(Pick(1000)) : QByteArray();
        static const quint8 flags[] = {0, ffInherited, ffInline, ffChildPos, ffInline | ffChildPos};
        o.filerFlags = flags[Pick(5)];
        // Free Pascal cannot read back a child position on a nameless object, so unless unreadable
        // is set, the flag is cleared.
        if (o.name.isEmpty() && !unreadable_)
            o.filerFlags &= ~ffChildPos;
        if (o.filerFlags & ffChildPos)
            o.childPos = FormValue::Integer(qint64(Pick(70000)) - 35000);
        for (int i = Pick(12); i > 0; --i)
            o.properties.push_back({"P" + QByteArray::number(i), Value(depth + 1)});
        for (int i = depth < 2 ? Pick(4) : 0; i > 0; --i) o.children.push_back(Object(depth + 1));
        return o;
    }

  private:
    int Pick(int n) { return int(rng_() % quint64(n)); }

    // The pool holds quotes, '#', '+', control codes including NUL and DEL, two codes from 128 to
    // 255 and two above 255: characters that the printer must quote or write as #codes.
    QString Chars() {
        static const char16_t pool[] = {u'a',  u'Z',  u' ', u'\'', u'"', u'#', u'+',   u'\t',
                                        u'\r', u'\n', 0,    127,   0xA9, 0xE9, 0x4E2D, 0x670D};
        QString s;
        for (int i = Pick(maxChars_ + 1); i > 0; --i) s += QChar(pool[Pick(std::size(pool))]);
        return s;
    }

    FormValue Extended() {
        // Only with unreadable set, and then one time in eight, a special value is returned.
        if (unreadable_ && Pick(8) == 0) {
            const long double special[] = {0.0L,
                                           -0.0L,
                                           std::numeric_limits<long double>::infinity(),
                                           -std::numeric_limits<long double>::infinity(),
                                           std::numeric_limits<long double>::quiet_NaN(),
                                           std::numeric_limits<long double>::denorm_min()};
            return FormValue::Extended(special[Pick(std::size(special))]);
        }
        FormValue v = FormValue::Extended(0);
        // Bit 63 is the explicit integer bit of an 80-bit extended float; setting it keeps the
        // value normalized.
        const quint64 mantissa = rng_() | (quint64(1) << 63);
        // Bit 15 is the sign and the rest a 15-bit exponent biased by 16383: two times in three it
        // lies within 80 of the bias (16303 to 16462), otherwise anywhere from 1 to 32765, never 0
        // nor the all-ones value of infinities and NaN.
        const quint16 top =
            quint16((Pick(2) << 15) | (Pick(3) ? 16383 - 80 + Pick(160) : 1 + Pick(32765)));
        std::memcpy(v.extended.bytes.data(), &mantissa, 8);
        std::memcpy(v.extended.bytes.data() + 8, &top, 2);
        return v;
    }

    FormValue Value(int depth) {
        FormValue v;
        // From depth 4 on only the first ten cases can be drawn, which leaves out lists and
        // collections, so the recursion ends.
        switch (Pick(depth < 4 ? 13 : 10)) {
            case 0:
                // A right shift by 0 to 63 bits spreads the magnitudes so that each integer width
                // occurs.
                return FormValue::Integer(qint64(rng_()) >> Pick(64));
            case 1:
                return Extended();
            case 2: {  // ANSI bytes
                v.tag = ValueTag::vaString;
                // Characters at 256 and above are dropped, so that each code fits in one byte.
                for (QChar c : Chars())
                    if (c.unicode() < 256)
                        v.bytes.append(char(c.unicode()));
                return v;
            }
            case 3:
                v.tag = ValueTag::vaWString;
                v.wide = Chars();
                return v;
            case 4:
                v.tag = ValueTag::vaUTF8String;
                v.bytes = Chars().toUtf8();
                return v;
            case 5:
                return FormValue::Ident("id" + QByteArray::number(Pick(50)));
            case 6:
                return FormValue::Boolean(Pick(2));
            case 7:
                v.tag = ValueTag::vaNil;
                return v;
            case 8:
                v.tag = ValueTag::vaSet;
                for (int i = Pick(4); i > 0; --i) v.names.append("e" + QByteArray::number(i));
                return v;
            case 9:
                v.tag = ValueTag::vaBinary;
                for (int i = Pick(80); i > 0; --i) v.bytes.append(char(Pick(256)));
                return v;
            // Two of the thirteen shallow choices give a list, so lists come up twice as often as
            // any other single kind.
            case 10:
            case 11:
                v.tag = ValueTag::vaList;
                for (int i = Pick(4); i > 0; --i) v.list.push_back(Value(depth + 1));
                return v;
            default:
                v.tag = ValueTag::vaCollection;
                // Items get no index, and their values are drawn two levels deeper, so nesting
                // inside items stops sooner.
                for (int i = Pick(3); i > 0; --i) {
                    FormCollectionItem item;
                    for (int j = Pick(3); j > 0; --j)
                        item.properties.push_back({"Q" + QByteArray::number(j), Value(depth + 2)});
                    v.items.push_back(std::move(item));
                }
                return v;
        }
    }

    std::mt19937_64 rng_;
    int maxChars_;
    bool unreadable_;
};

class FreePascal : public testing::Test {
  protected:
    // Skips when fpc is not found on the path; otherwise compiles the helper with -FE and -FU
    // pointing at the temporary directory, so that Convert finds the program there.
    void SetUp() override {
        const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
        if (fpc.isEmpty())
            GTEST_SKIP() << "fpc is not installed";
        const QString source =
            dir_.write("fpc_convert.pas", ostra::test::ReadFile(OSTRA_FPC_HELPER));
        ASSERT_TRUE(RunProgram(fpc, {"-O1", "-FE" + dir_.path(), "-FU" + dir_.path(), source}));
    }

    // A failed run is reported, but the output is still read and returned, so the comparison that
    // follows fails as well.
    QByteArray Convert(const char* mode, const QByteArray& input) {
        const QString in = dir_.write("in", input), out = dir_.file("out");
        EXPECT_TRUE(RunProgram(dir_.file("fpc_convert"), {QString::fromLatin1(mode), in, out}));
        return ostra::test::ReadFile(out);
    }

    ostra::test::TempDir dir_;
};

TEST_F(FreePascal, RendersOurStreamsAsWeDo) {
    // Unreadable values are allowed here because this direction only renders the stream and never
    // parses text.
    for (quint64 seed = 1; seed <= 20; ++seed) {
        const FormObject tree = TreeMaker(seed, 64, true).Object(0);
        auto bin = WriteFormStream(tree);
        ASSERT_TRUE(bin);
        EXPECT_EQ(Convert("b2t", *bin).toStdString(), PrintFormText(tree).toStdString())
            << "seed " << seed;
    }
}

TEST_F(FreePascal, CompilesOurTextToTheSameValues) {
    // Strings of up to 150 characters often pass 64 characters and print as pieces joined by '+';
    // unreadable values are left out because fpc must parse this text.
    for (quint64 seed = 101; seed <= 120; ++seed) {
        const FormObject tree = TreeMaker(seed, 150, false).Object(0);
        const QByteArray text = PrintFormText(tree);
        QString error;
        auto theirs = ReadFormStream(Convert("t2b", text), &error);
        ASSERT_TRUE(theirs) << "seed " << seed << ": " << error.toStdString();
        // Free Pascal picks its own string tags; the text shows the same characters.
        EXPECT_EQ(PrintFormText(*theirs).toStdString(), text.toStdString()) << "seed " << seed;
    }
}

}  // namespace

// What the text compiler makes of the readable form (characters in quotes, colours in
// hexadecimal) is a stream Free Pascal reads as we do.
TEST_F(FreePascal, ReadsWhatTheReadableFormCompilesTo) {
    // Each fixture goes through our reader, the readable printer, our parser and our writer; fpc's
    // rendering of that stream must match our plain rendering of the parsed tree.
    OSTRA_NEED_FIXTURES("formstream");
    for (const char* name : {"01_main_form", "03_collections", "06_numbers", "abbrevia_dgAbout",
                             "glscene_FRColorEditor"}) {
        const QByteArray bin =
            ostra::test::ReadFile(ostra::test::FixtureDir(QStringLiteral("formstream")) + u'/' +
                                  QLatin1String(name) + ".bin");
        auto tree = ReadFormStream(bin);
        ASSERT_TRUE(tree) << name;
        FormTextOptions readable;
        readable.readable = true;
        auto compiled = ParseFormText(PrintFormText(*tree, readable));
        ASSERT_TRUE(compiled) << name;
        auto ours = WriteFormStream(*compiled);
        ASSERT_TRUE(ours) << name;
        EXPECT_EQ(Convert("b2t", *ours).toStdString(), PrintFormText(*compiled).toStdString())
            << name;
    }
}
