// compose as the launcher's first line of defence: what the launcher would refuse is refused
// here with the field named, the skin is taken in either form, and the operator hears what a
// launcher without a key or an account host means for players.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "pack_run.h"

#include "appendix/exe_appendix.h"
#include "appendix/operator_block.h"
#include "appendix/skin_data.h"
#include "form_stream/form_stream_reader.h"
#include "support/temp_dir.h"

using namespace ostra;
using ostra::test::TempDir;

namespace {

test::PackRun Pack(const QStringList& args) {
    return test::RunPackCommand(args);
}

// Builds 69 bytes: a 29-byte header followed by 40 filler bytes. The same bytes serve as an --icon
// and as a skin picture, and the tests compare them byte for byte.
QByteArray TinyPng() {
    QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0", 29);
    return png + QByteArray(40, '\x01');
}

// A configuration that compose accepts, used where only other options are under test.
constexpr char kSound[] =
    R"({"sTitle": "服", "ServerListURL": "https://list.example/gsl/main/index",
                              "sAppName": "Ostra"})";

}  // namespace

TEST(ComposeRefuses, EachFieldTheLauncherWouldRefuseExitsOneAndWritesNothing) {
    struct Case {
        const char* json;
        QStringList extra;
        const char* names;
    };
    // Each case pairs a configuration and extra command-line arguments with the field name the
    // error must contain.
    const Case cases[] = {
        {R"({"sTitle": ""})", {}, "sTitle: empty"},
        {R"({"sTitle": "x", "ServerListURL": "htp://list.example/i"})", {}, "ServerListURL:"},
        {R"({"sTitle": "x", "ServerListURL2": "local"})", {}, "ServerListURL2:"},
        {R"({"sTitle": "x", "ServerListURL3": "list.example/i"})", {}, "ServerListURL3:"},
        {R"({"sTitle": "x", "sHomePage": "mailto:op@example.org"})", {}, "sHomePage:"},
        {R"({"sTitle": "x", "sGameAddress": "ftp://g/"})", {}, "sGameAddress:"},
        {R"({"sTitle": "x", "sConfigAddress": "cfg"})", {}, "sConfigAddress:"},
        {R"({"sTitle": "x", "accountHost": "accounts.example.org"})", {}, "accountHost:"},
        {R"({"sTitle": "x"})", {"--account-host", "htps://a.example"}, "accountHost:"},
        {R"({"sTitle": "x", "sAppName": "../x"})", {}, "sAppName:"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const QString out = dir.file("launcher");
        test::PackRun r = Pack(QStringList{"compose", "--image", dir.write("image", "img"),
                                           "--config", dir.write("c.json", c.json), "-o", out} +
                               c.extra);
        // These refusals exit 1, unlike the JSON and type errors of the configuration, which exit
        // 2.
        EXPECT_EQ(r.code, 1) << c.json << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.names)) << r.err.toStdString();
        // Every refusal message tells the operator that no output was produced.
        EXPECT_TRUE(r.err.contains("nothing written")) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << c.json;
    }
    // The local test mode stays the operator's.
    TempDir dir;
    // Only ServerListURL may be the word local; the same word is refused for ServerListURL2 above.
    EXPECT_EQ(Pack({"compose", "--image", dir.write("image", "img"), "--config",
                    dir.write("c.json", R"({"sTitle": "x", "ServerListURL": "local"})"), "-o",
                    dir.file("l")})
                  .code,
              0);
}

TEST(ComposeOperatorBlock, AccountHostAndIconLandInTheBlockAndInspectShowsThem) {
    TempDir dir;
    const QString image = dir.write("image", QByteArray(800, 'I'));
    const QString out = dir.file("launcher");
    // From the configuration, with a trailing slash that the requests would double.
    const QByteArray config = R"({"sTitle": "服", "accountHost": "https://acc.example.org/"})";
    test::PackRun r = Pack({"compose", "--image", image, "--config", dir.write("c.json", config),
                            "--icon", dir.write("icon.png", TinyPng()), "-o", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // A configured account host suppresses the warning about having none.
    EXPECT_FALSE(r.err.contains("no account host"));
    appendix::ExeAppendix file(out);
    const auto read = appendix::ReadOperatorBlock(file);
    // The trailing slash is removed before the host is stored.
    EXPECT_EQ(read.block.accountHost, QStringLiteral("https://acc.example.org"));
    // The icon is stored byte for byte.
    EXPECT_EQ(read.block.iconPng, TinyPng());

    test::PackRun inspect = Pack({"inspect", out});
    ASSERT_EQ(inspect.code, 0) << inspect.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(inspect.out).object();
    const QJsonObject op = json["operator"].toObject();
    EXPECT_TRUE(op["present"].toBool());
    EXPECT_EQ(op["version"].toInt(), 1);
    EXPECT_EQ(op["accountHost"].toString(), QStringLiteral("https://acc.example.org"));
    // iconPngSize is 69, the size TinyPng builds.
    EXPECT_EQ(op["iconPngSize"].toInt(), TinyPng().size());
    // legend explains each trailer number; only that each explanation is non-empty is checked.
    for (const char* number : {"B", "D0", "D1", "D2", "D3"})
        EXPECT_FALSE(json["legend"].toObject()[number].toString().isEmpty()) << number;

    // --account-host wins over the configuration's.
    ASSERT_EQ(Pack({"compose", "--image", out, "--config", dir.file("c.json"), "--account-host",
                    "http://10.0.0.7:8090", "-o", out})
                  .code,
              0);
    EXPECT_EQ(appendix::ReadOperatorBlock(file).block.accountHost,
              QStringLiteral("http://10.0.0.7:8090"));
    // D0 staying 800, the first image's size, shows that the old appendix and block were stripped
    // before the new ones were written.
    EXPECT_EQ(appendix::ExeAppendix(out).ReadTrailer()->D0, 800);  // the block is not stacked
}

TEST(ComposeOperatorBlock, WarnsWithoutKeyOrAccountHostButComposes) {
    TempDir dir;
    test::PackRun r = Pack({"compose", "--image", dir.write("image", "img"), "--config",
                            dir.write("c.json", kSound), "-o", dir.file("l")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Composing succeeds, but a missing update key is reported as a warning on stderr.
    EXPECT_TRUE(r.err.contains("warning: no --update-key: players will take updates unsigned"));
    EXPECT_TRUE(r.err.contains("plain http"));
    // The build's default account host is the loopback one.
    EXPECT_TRUE(r.err.contains("warning: no account host")) << r.err.toStdString();
    appendix::ExeAppendix plain(dir.file("l"));
    // With neither an account host nor an icon, no operator block is written at all.
    EXPECT_FALSE(appendix::ReadOperatorBlock(plain).present);

    test::PackRun icon = Pack({"compose", "--image", dir.write("image", "img"), "--config",
                               dir.write("c.json", kSound), "--icon",
                               dir.write("icon.gif", "GIF89a"), "-o", dir.file("m")});
    // An icon that is not in the PNG form is refused with 1, the option is named, and nothing is
    // written.
    EXPECT_EQ(icon.code, 1);
    EXPECT_TRUE(icon.err.contains("--icon")) << icon.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("m")));
}

TEST(ComposeSkin, TheTextFormIsCompiledWithItsPictures) {
    TempDir dir;
    dir.write("art/bg.png", TinyPng());
    // The text form refers to its picture through an @ path, which compose must read and compile
    // into the stream.
    const QString text = dir.write("skin.txt", R"(object FrmMain: TForm
  Caption = '服'
  Width = 300
  object Img: TImage
    Picture.Data = @'art/bg.png'
  end
end
)");
    const QString out = dir.file("launcher");
    test::PackRun r = Pack({"compose", "--image", dir.write("image", "img"), "--config",
                            dir.write("c.json", kSound), "--skin", text, "-o", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    appendix::ExeAppendix file(out);
    const auto stream = appendix::DecodeSkinData(*file.ReadSkinData(*file.ReadConfigRecord()));
    ASSERT_TRUE(stream);
    // What is stored is the compiled binary form, starting with the form signature, not the text
    // that was given.
    EXPECT_TRUE(stream->startsWith(ui::kFormSignature));
    const auto tree = ui::ReadFormStream(*stream);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->name, QByteArray("FrmMain"));

    // A text with a syntax error, or a file of neither form, is refused.
    for (const QByteArray& bad : {QByteArray("object FrmMain: TForm\n  Width = \nend\n"),
                                  QByteArray("\x89PNG not a skin")}) {
        test::PackRun refused =
            Pack({"compose", "--image", dir.file("image"), "--config", dir.file("c.json"), "--skin",
                  dir.write("bad.txt", bad), "-o", dir.file("bad")});
        // Skin failures exit 1 and name the --skin option.
        EXPECT_EQ(refused.code, 1);
        EXPECT_TRUE(refused.err.contains("--skin")) << refused.err.toStdString();
        EXPECT_FALSE(QFile::exists(dir.file("bad")));
    }
}
