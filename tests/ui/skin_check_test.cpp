// ostra-pack skin check as an operator runs it: the default skin is clean; a skin with each
// kind of problem gets one line for each; an unreadable one says so.
#include <QProcess>

#include <gtest/gtest.h>

#include "form_stream/picture_data.h"
#include "support/temp_dir.h"
#include "ui/ui_test_support.h"

using namespace ostra::test;

namespace {

// Result of one ostra-pack run: its exit code and both streams decoded as UTF-8.
struct CheckRun {
    int code;
    QString out;
    QString err;
};

// Runs "skin check" on a path and waits up to 60 seconds. A run that has not finished by then
// yields code -1 and empty output, which fails every check on the code.
CheckRun Check(const QString& skin) {
    QProcess pack;
    pack.start(ProgramPath("ostra-pack"), {"skin", "check", skin});
    if (!pack.waitForFinished(60000))
        return {-1, {}, {}};
    return {pack.exitCode(), QString::fromUtf8(pack.readAllStandardOutput()),
            QString::fromUtf8(pack.readAllStandardError())};
}

}  // namespace

// The compiled skin and its text source must both exit 0 and print nothing to standard output.
TEST(SkinCheckTest, TheDefaultSkinIsClean) {
    for (const QString& skin : {QStringLiteral(OSTRA_SKINS_DIR "/default/default.skin"),
                                SourcePath("skins/default/skin.txt")}) {
        const CheckRun r = Check(skin);
        EXPECT_EQ(r.code, 0) << skin.toStdString() << "\n"
                             << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

// One skin carries each kind of problem. Id (Left -5 but not visible) and Pw must add no line,
// because the count is asserted exactly. The placement lines follow from the numbers: Tree's 380 +
// 100 passes the window's width of 400, and Start's 290 + 20 passes its height of 300.
TEST(SkinCheckTest, EachKindOfProblemHasItsLine) {
    TempDir dir;
    QByteArray damagedPng = PngBytes({4, 4}, Qt::red);
    // Cut to 30 bytes so the picture no longer loads.
    damagedPng.truncate(30);
    dir.write("art/broken.png", damagedPng);
    const QString skin = dir.write("skin.txt", R"(object MainForm: TuForm
  ClientWidth = 400
  ClientHeight = 300
  object Odd: TFancyThing
    object Inner: TuLable
    end
  end
  object Tree: TuTreeView
    Left = 380
    Top = 10
    Width = 100
    Height = 100
    Wobble = 3
  end
  object Id: TuIDEdit
    Left = -5
    Visible = False
  end
  object Pw: TuPWEdit
    Left = 10
    Height = 20
    Width = 20
  end
  object Pic: TuImage
    Picture.Data = @'art/broken.png'
  end
  object Start: TuStartBtton
    Left = 10
    Top = 290
    Width = 50
    Height = 20
    Caption = 12
  end
end
)");
    const CheckRun r = Check(skin);
    // Exit code 1 means the skin was read but problems were found. Standard error is shown if it
    // differs.
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    const QStringList expected = {
        "Odd: class TFancyThing is not known; it is skipped with the component inside it",
        "Tree.Wobble: not a property of TuTreeView with such a value",
        "Pic.Picture.Data: the picture does not load: damaged png picture",
        "Start.Caption: not a property of TuStartBtton with such a value",
        "Tree: outside the window (at 380, 10, 100 × 100; the window is 400 × 300)",
        "Start: outside the window (at 10, 290, 50 × 20; the window is 400 × 300)",
        "missing: no TuCloseButton (the close button)",
    };
    // Asserted first so that the loop below never indexes past either list. Each line is matched
    // by prefix, in the order the tool prints them.
    ASSERT_EQ(lines.size(), expected.size()) << r.out.toStdString();
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(expected[i])) << lines[i].toStdString();
}

TEST(SkinCheckTest, UnreadableSkins) {
    TempDir dir;
    // A 19-byte form stream that stops in the middle; the message must name byte 19.
    const CheckRun cut =
        Check(dir.write("cut.bin", QByteArray("TPF0\x06TuForm\x01M\x04Left\x02", 19)));
    EXPECT_EQ(cut.code, 1);
    EXPECT_TRUE(cut.out.startsWith("the skin cannot be read (damaged form stream at byte 19"))
        << cut.out.toStdString();
    // The report on an unreadable skin mentions the built-in skin.
    EXPECT_TRUE(cut.out.contains("built-in skin"));
    // A path that does not exist gives exit code 2, not 1.
    EXPECT_EQ(Check(dir.file("missing.txt")).code, 2);
}
