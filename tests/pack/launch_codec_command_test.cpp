// ostra-pack codec for the game launch: a launch record and an environment file as JSON.
#include <QBuffer>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "pack_run.h"

#include "launch/environment_file.h"
#include "launch/launch_record.h"
#include "pack/pack_cli.h"
#include "support/temp_dir.h"

using namespace ostra;

namespace {

using Outcome = test::PackRun;

// Prefixes "codec", so each test passes only the subcommand and its arguments, with no standard
// input.
Outcome LaunchCodec(const QStringList& args) {
    return test::RunPackCommand(QStringList{"codec"} + args);
}

}  // namespace

TEST(PackLaunchCodec, DecodeLaunchPrintsTheRecord) {
    launch::TLaunchRecord record;
    record.sServerName = QStringLiteral("一区");
    record.sServerKey = "key";
    record.sResFolder = QStringLiteral("Res\\");
    record.nServerPort = 7000;
    record.btAssistantKind = 3;
    // The argument is the encrypted text made by the launch library itself, so the command must
    // read exactly what the launch side writes.
    const Outcome run = LaunchCodec({"decode-launch", launch::EncryptedLaunchRecordText(record)});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QJsonObject printed = QJsonDocument::fromJson(run.out).object();
    // Comparing the whole object catches any field the command drops or renames. The two checks
    // after it pin a non-Latin name and wTag, which the test never assigns, so its value comes
    // from the record as constructed.
    EXPECT_EQ(printed, launch::LaunchRecordToJson(record));
    EXPECT_EQ(printed.value("sServerName"), QStringLiteral("一区"));
    EXPECT_EQ(printed.value("wTag"), 0x4201);
}

TEST(PackLaunchCodec, DecodeEnvPrintsTheTextAsWritten) {
    test::TempDir dir;
    const QString path = dir.file("env.json");
    // The escaped quote inside "q" would change if the command re-serialised the JSON. It must
    // print the decrypted text unchanged, plus one newline.
    const QString text = QStringLiteral(R"({"channel":12,"gm":3,"oper_mode":1,"q":"a\"b"})");
    ASSERT_TRUE(launch::WriteEncryptedJson(path, text));
    const Outcome run = LaunchCodec({"decode-env", path});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, text.toUtf8() + "\n");
}

TEST(PackLaunchCodec, Mistakes) {
    test::TempDir dir;
    // The cases are a wrong argument count, an argument that is not a record, a missing file and a
    // plain unencrypted file. Each must exit 2, report on standard error and print nothing.
    const QStringList cases[] = {
        {"decode-launch"},
        {"decode-launch", "a", "b"},
        {"decode-launch", "bm90IGEgcmVjb3Jk"},
        {"decode-env"},
        {"decode-env", dir.file("missing.json")},
        {"decode-env", dir.write("plain.json", R"({"channel":12})")},
    };
    for (const QStringList& args : cases) {
        const Outcome run = LaunchCodec(args);
        EXPECT_EQ(run.code, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty());
        EXPECT_TRUE(run.out.isEmpty());
    }
}
