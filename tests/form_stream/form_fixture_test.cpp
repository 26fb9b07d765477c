// Streams made by Free Pascal and Delphi, with the text the reference converter renders them to.
#include <QFile>

#include <gtest/gtest.h>

#include "form_print_to.h"

#include "form_stream/form_stream_reader.h"
#include "form_stream/form_stream_writer.h"
#include "form_stream/form_text_parser.h"
#include "form_stream/form_text_printer.h"
#include "form_stream/resource_header.h"
#include "support/temp_dir.h"

using namespace ostra::ui;

namespace {

QByteArray Fixture(const QString& name) {
    QFile f(ostra::test::FixtureDir(QStringLiteral("formstream")) + u'/' + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

QByteArray Compile(const QByteArray& text) {
    FormTextError error;
    auto tree = ParseFormText(text, &error);
    EXPECT_TRUE(tree) << error.ToString().toStdString();
    return tree ? WriteFormStream(*tree).value_or(QByteArray()) : QByteArray();
}

// The tree as the text compiler makes it from a rendering: a UTF-8 or UTF-16 string whose codes
// are all below 256 becomes an 8-bit string of those codes, as the platform's converter does.
void AsCompiled(std::vector<FormProperty>& properties);

void AsCompiled(FormValue& v) {
    if (v.tag == ValueTag::vaUTF8String || v.tag == ValueTag::vaWString) {
        const QString text = *v.AsText();
        bool narrow = true;
        for (QChar c : text) narrow = narrow && c.unicode() < 256;
        if (narrow) {
            v = FormValue();
            v.bytes = text.toLatin1();
            v.tag = v.bytes.size() <= 255 ? ValueTag::vaString : ValueTag::vaLString;
        }
    }
    for (FormValue& item : v.list) AsCompiled(item);
    for (FormCollectionItem& item : v.items) AsCompiled(item.properties);
}

void AsCompiled(std::vector<FormProperty>& properties) {
    for (FormProperty& p : properties) AsCompiled(p.value);
}

void AsCompiled(FormObject& o) {
    AsCompiled(o.properties);
    for (FormObject& child : o.children) AsCompiled(child);
}

class FormFixture : public testing::TestWithParam<const char*> {};

TEST_P(FormFixture, ReadsRendersAndWritesBack) {
    OSTRA_NEED_FIXTURES("formstream");
    const QString name = QString::fromLatin1(GetParam());
    const QByteArray bin = Fixture(name + ".bin");
    QString error;
    auto tree = ReadFormStream(bin, &error);
    ASSERT_TRUE(tree) << error.toStdString();
    EXPECT_EQ(PrintFormText(*tree).toStdString(), Fixture(name + ".expect.txt").toStdString());
    EXPECT_EQ(WriteFormStream(*tree), bin);  // the tree keeps every choice of the writer
    // The rendering compiles back to the same stream, but for strings of codes below 256.
    FormObject compiled = *tree;
    AsCompiled(compiled);
    EXPECT_EQ(Compile(Fixture(name + ".expect.txt")), WriteFormStream(compiled).value());
}

INSTANTIATE_TEST_SUITE_P(All, FormFixture,
                         testing::Values("01_main_form", "03_collections", "06_numbers",
                                         "abbrevia_dgAbout", "glscene_FRColorEditor"));

TEST(FormFixtures, ResourceHeaderIsStripped) {
    OSTRA_NEED_FIXTURES("formstream");
    for (const char* name : {"abbrevia_dgAbout", "glscene_FRColorEditor"}) {
        const QString n = QString::fromLatin1(name);
        auto stream = FormStreamFromFile(Fixture(n + ".orig.dfm"));
        ASSERT_TRUE(stream) << name;
        EXPECT_EQ(*stream, Fixture(n + ".bin"));
        EXPECT_EQ(FormStreamFromFile(*stream), *stream);  // a bare stream passes unchanged
    }
}

TEST(FormFixtures, HandWrittenSourcesCompileLikeTheReference) {
    OSTRA_NEED_FIXTURES("formstream");
    EXPECT_EQ(Compile(Fixture("01_main_form.txt")), Fixture("01_main_form.bin"));
    EXPECT_EQ(Compile(Fixture("03_collections.txt")), Fixture("03_collections.bin"));

    // Free Pascal stores every float as extended and drops the kind suffix; the toolkit keeps
    // single, currency and date apart. Everything else matches the reference.
    auto ours = ReadFormStream(Compile(Fixture("06_numbers.txt")));
    auto reference = ReadFormStream(Fixture("06_numbers.bin"));
    ASSERT_TRUE(ours && reference);
    const auto& a = ours->children.at(0).properties;
    const auto& b = reference->children.at(0).properties;
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].name.endsWith("Suffix")) {
            EXPECT_NE(a[i].value.tag, ValueTag::vaExtended);
            EXPECT_DOUBLE_EQ(double(*a[i].value.AsFloat()), double(*b[i].value.AsFloat()));
        } else {
            EXPECT_EQ(a[i], b[i]) << a[i].name.toStdString();
        }
    }
    const FormObject& n = ours->children.at(0);
    EXPECT_EQ(n.FindProperty("SingleSuffix")->value.tag, ValueTag::vaSingle);
    EXPECT_EQ(n.FindProperty("CurrencySuffix")->value.tag, ValueTag::vaCurrency);
    EXPECT_EQ(n.FindProperty("CurrencySuffix")->value.integer, 123456);
    EXPECT_EQ(n.FindProperty("DateSuffix")->value.tag, ValueTag::vaDate);
}

}  // namespace
