// ostra-pack skin compile and decompile, run in-process as an operator would run them.
#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include "pack_run.h"

#include "pack/pack_cli.h"
#include "support/temp_dir.h"

using namespace ostra;
using ostra::test::TempDir;

namespace {

using test::PackRun;

// Prefixes "skin" so each call runs the pack tool's skin subcommand in-process; the returned
// PackRun holds the exit code and the captured standard output and error.
PackRun Skin(const QStringList& args) {
    return test::RunPackCommand(QStringList{"skin"} + args);
}

constexpr char kSkin[] = R"(object MainForm: TuForm
  Caption = '服务器'
  Font.Style = [fsBold]
  object Start: TuStartBtton
    Left = 24
    Picture.Data = {
      0102
    }
  end
end
)";

}  // namespace

TEST(PackSkin, CompilesAndDecompiles) {
    TempDir dir;
    const QString text = dir.write("skin.txt", kSkin);
    const QString bin = dir.file("skin.bin");
    // Compile writes the binary stream to the file given with -o, and the stream must begin with
    // the TPF0 signature.
    PackRun c = Skin({"compile", text, "-o", bin});
    ASSERT_EQ(c.code, 0) << c.err.toStdString();
    const QByteArray stream = test::ReadFile(bin);
    EXPECT_TRUE(stream.startsWith("TPF0"));

    PackRun d = Skin({"decompile", bin});
    ASSERT_EQ(d.code, 0) << d.err.toStdString();
    EXPECT_EQ(d.out.toStdString(), kSkin);

    // The same stream behind a .dfm resource header.
    QByteArray dfm("\xFF\x0A\x00MAINFORM\x00\x30\x10", 14);
    const quint32 size = quint32(stream.size());
    dfm.append(reinterpret_cast<const char*>(&size), 4).append(stream);
    EXPECT_EQ(Skin({"decompile", dir.write("skin.dfm", dfm)}).out.toStdString(), kSkin);
}

TEST(PackSkin, AnsiTextIsShownAsTheLauncherReadsIt) {
    TempDir dir;
    // Caption as an ANSI short string: "中" in the GBK code page.
    const QByteArray stream(
        "TPF0\x06TuForm\x01M\x07"
        "Caption\x06\x02\xD6\xD0\x00\x00",
        27);
    PackRun d = Skin({"decompile", dir.write("old.bin", stream)});
    ASSERT_EQ(d.code, 0) << d.err.toStdString();
    EXPECT_EQ(d.out, "object M: TuForm\n  Caption = '中'\nend\n");
}

TEST(PackSkin, FaultsExitWithTwoAndWriteNothing) {
    TempDir dir;
    const QString bad = dir.write("bad.txt", "object M: TuForm\n  Left 24\nend\n");
    const QString out = dir.file("out.bin");
    PackRun c = Skin({"compile", bad, "-o", out});
    EXPECT_EQ(c.code, 2);
    EXPECT_TRUE(c.err.contains("bad.txt: line 2, column 8: expected '='")) << c.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));

    // The stream ends just after a value's tag, with no value behind it, so the reader runs out at
    // byte 19, the stream's full length; nothing may reach standard output.
    const QString cut = dir.write("cut.bin", QByteArray("TPF0\x06TuForm\x01M\x04Left\x02", 19));
    PackRun d = Skin({"decompile", cut});
    EXPECT_EQ(d.code, 2);
    EXPECT_TRUE(d.out.isEmpty());
    EXPECT_TRUE(d.err.contains("damaged form stream at byte 19")) << d.err.toStdString();

    // An unknown file kind, a missing file, compile without -o, an unknown subcommand and no
    // arguments all exit with 2.
    EXPECT_EQ(Skin({"decompile", dir.write("x.exe", "MZ")}).code, 2);
    EXPECT_EQ(Skin({"decompile", dir.file("missing.bin")}).code, 2);
    EXPECT_EQ(Skin({"compile", bad}).code, 2);  // no -o
    EXPECT_EQ(Skin({"render", bad}).code, 2);
    EXPECT_EQ(Skin({}).code, 2);
}
