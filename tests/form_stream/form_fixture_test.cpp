// Streams made by Free Pascal and Delphi, with the text the reference converter renders them to.
#include <QFile>

#include <gtest/gtest.h>

#include "form_print_to.h"

#include "support/temp_dir.h"
#include "form_stream/form_stream_reader.h"
#include "form_stream/form_stream_writer.h"
#include "form_stream/form_text_parser.h"
#include "form_stream/form_text_printer.h"
#include "form_stream/resource_header.h"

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
    // The rendering compiles back to the same stream.
    EXPECT_EQ(Compile(Fixture(name + ".expect.txt")), bin);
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
