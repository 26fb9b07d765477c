// ostra-pack compose and inspect, run in-process as an operator would run them.
#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "pack_run.h"

#include "appendix/exe_appendix.h"
#include "appendix/skin_data.h"
#include "pack/pack_cli.h"
#include "support/temp_dir.h"

using namespace ostra;
using ostra::test::TempDir;

namespace {

using test::PackRun;

PackRun Pack(const QStringList& args) {
    return test::RunPackCommand(args);
}

// Sets only some of the record's fields, with a multibyte title so the round trip through the
// record and through inspect's JSON checks its text encoding.
constexpr char kConfig[] = R"({
  "sTitle": "天龙测试",
  "ServerListURL": "http://127.0.0.1:8000/gsl/",
  "sAppName": "Ostra",
  "nGMNum": 2,
  "nGMChannel": 9,
  "sSdkChannel": "c"
})";

}  // namespace

TEST(PackCompose, ComposesAndInspectsALauncher) {
    TempDir dir;
    // A 5000-byte image makes its size easy to spot. It shows up as D0 in the trailer and as the
    // skin's offset, because the skin is placed right after the image.
    const QString image = dir.write("image", QByteArray(5000, 'I'));
    const QString config = dir.write("config.json", kConfig);
    const QString skin = dir.write("skin.bin", QByteArray("TPF0 skin stream"));
    const QString kit32 = dir.write("kit32.zip", QByteArray(300, 'k'));
    const QString out = dir.file("launcher");
    PackRun r = Pack({"compose", "--image", image, "--config", config, "--skin", skin, "--kit32",
                      kit32, "-o", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // compose marks the output executable for its owner.
    EXPECT_TRUE(QFile::permissions(out) & QFileDevice::ExeOwner);

    appendix::ExeAppendix file(out);
    auto record = file.ReadConfigRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->sTitle, QStringLiteral("天龙测试"));
    EXPECT_EQ(record->nGMChannel, 9);
    // The stored skin, once decoded, must be exactly the stream given to --skin.
    EXPECT_EQ(appendix::DecodeSkinData(*file.ReadSkinData(*record)),
              QByteArray("TPF0 skin stream"));
    EXPECT_EQ(file.ReadKitBlock(appendix::KitBitness::Kit32), QByteArray(300, 'k'));

    PackRun inspect = Pack({"inspect", out});
    ASSERT_EQ(inspect.code, 0) << inspect.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(inspect.out).object();
    // D0 and D1 echo the image and kit32 sizes; D3 is checked against a fixed value.
    EXPECT_EQ(json["trailer"].toObject()["D0"].toInt(), 5000);
    EXPECT_EQ(json["trailer"].toObject()["D1"].toInt(), 300);
    EXPECT_EQ(json["trailer"].toObject()["D3"].toInt(), 99999999);
    // B is reported as 0 for this launcher.
    EXPECT_EQ(json["B"].toInt(), 0);
    EXPECT_EQ(json["record"].toObject()["sTitle"].toString(), QStringLiteral("天龙测试"));
    EXPECT_EQ(json["record"].toObject()["nSkinOffset"].toInt(), 5000);
    EXPECT_EQ(json["record"].toObject().size(), 24);  // every field, the update key included
    // streamSize 16 is the length of the skin text given to --skin.
    EXPECT_EQ(json["skin"].toObject()["streamSize"].toInt(), 16);
    EXPECT_EQ(json["kits"].toObject()["kit32"].toInt(), 300);
    EXPECT_EQ(json["kits"].toObject()["kit64"].toInt(), 0);

    // Composing again from the launcher itself replaces its appendix instead of stacking one.
    const QString again = dir.file("again");
    ASSERT_EQ(Pack({"compose", "--image", out, "--config", config, "-o", again}).code, 0);
    // D0 stays 5000 instead of the old launcher's whole length. That shows the old appendix was
    // cut off before the new one was added.
    EXPECT_EQ(appendix::ExeAppendix(again).ReadTrailer()->D0, 5000);
}

TEST(PackCompose, BadConfigurationsNameTheFieldAndWriteNothing) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // Each case pairs a configuration with text that the error message must contain.
    const Case cases[] = {
        {R"({"sTitle": "x", "sColour": "red"})", "sColour: unknown field"},
        {R"({"sAppName": "ABCDEFGHIJKLMNOPQRSTU"})",
         "sAppName: the text takes 21 bytes, the field holds 20"},
        {R"({"nGMChannel": "7"})", "nGMChannel: must be a 32-bit integer"},
        {R"({"nGMChannel": 1.5})", "nGMChannel: must be a 32-bit integer"},
        {R"({"nGMNum": 3000000000})", "nGMNum: must be a 32-bit integer"},
        {R"({"sTitle": 12})", "sTitle: must be a string"},
        {R"({"nSkinSize": 1})", "nSkinSize: set by compose"},
        {R"([1, 2])", "must be a JSON object"},
        {R"({"sTitle": )", "not valid JSON"},
    };
    for (const Case& c : cases) {
        // A fresh folder per case keeps the existence check from seeing a file that another case
        // wrote.
        TempDir dir;
        const QString out = dir.file("launcher");
        PackRun r = Pack({"compose", "--image", dir.write("image", "img"), "--config",
                          dir.write("c.json", c.json), "-o", out});
        EXPECT_EQ(r.code, 2) << c.json;
        EXPECT_TRUE(r.err.contains(c.mentions)) << r.err.toStdString();
        // A refused configuration leaves no partial output behind.
        EXPECT_FALSE(QFile::exists(out)) << c.json;
    }
}

TEST(PackCompose, UsageErrors) {
    TempDir dir;
    // A missing image file is a usage error.
    EXPECT_EQ(Pack({"compose", "--image", dir.file("missing"), "--config",
                    dir.write("c.json", "{}"), "-o", dir.file("o")})
                  .code,
              2);
    // Without --image and -o, compose stops with 2 before reading anything.
    EXPECT_EQ(Pack({"compose", "--config", dir.write("c.json", "{}")}).code, 2);
    EXPECT_EQ(Pack({"frobnicate"}).code, 2);
    EXPECT_EQ(Pack({}).code, 2);
    // help is the one invocation here that exits 0.
    EXPECT_EQ(Pack({"help"}).code, 0);
}

TEST(PackInspect, RefusesWhatIsNotALauncher) {
    TempDir dir;
    // An empty file, 5000 bytes of filler and a five-byte file all lack a launcher appendix. Each
    // must exit 2, with a message on stderr and nothing on stdout.
    for (const QByteArray& content : {QByteArray(), QByteArray(5000, 'x'), QByteArray("short")}) {
        PackRun r = Pack({"inspect", dir.write("not-a-launcher", content)});
        EXPECT_EQ(r.code, 2);
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_EQ(Pack({"inspect", dir.file("missing")}).code, 2);
    EXPECT_EQ(Pack({"inspect"}).code, 2);
}
