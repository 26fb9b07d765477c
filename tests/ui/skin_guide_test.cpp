// The skin author's guide keeps its promise: its complete example compiles with its picture
// from a file, the check finds nothing in it, and it renders at its size.
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "ui/ui_test_support.h"

using namespace ostra::test;

namespace {

int Pack(const QStringList& args, QByteArray* out = nullptr) {
    QProcess pack;
    pack.start(ProgramPath("ostra-pack"), args);
    if (!pack.waitForFinished(60000))
        return -1;
    // What it printed; with what it complained of when it failed.
    if (out)
        *out = pack.readAllStandardOutput() +
               (pack.exitCode() ? pack.readAllStandardError() : QByteArray());
    return pack.exitCode();
}

// The fenced block after the "example: skin.txt" marker.
QByteArray GuideExample() {
    const QByteArray guide = ReadFile(SourcePath("docs/skins.md"));
    const qsizetype marker = guide.indexOf("<!-- example: skin.txt -->");
    const qsizetype open = guide.indexOf("```\n", marker);
    const qsizetype close = guide.indexOf("```\n", open + 4);
    if (marker < 0 || open < 0 || close < 0)
        return {};
    return guide.mid(open + 4, close - open - 4);
}

}  // namespace

TEST(SkinGuideTest, TheExampleCompilesChecksCleanAndRenders) {
    const QByteArray text = GuideExample();
    ASSERT_TRUE(text.startsWith("object MainForm: TuForm")) << text.left(80).toStdString();
    TempDir dir;
    const QString source = dir.write("skin.txt", text);
    dir.write("art/background.png", PngBytes({400, 260}, QColor(0x20, 0x30, 0x60)));
    const QString skin = dir.file("example.skin"), shot = dir.file("example.png");
    QByteArray said;
    ASSERT_EQ(Pack({"skin", "compile", source, "-o", skin}, &said), 0) << said.toStdString();
    EXPECT_EQ(Pack({"skin", "check", skin}, &said), 0) << said.toStdString();
    EXPECT_TRUE(said.isEmpty()) << said.toStdString();
    ASSERT_EQ(Pack({"skin", "render", skin, "-o", shot}, &said), 0) << said.toStdString();
    const QImage image(shot);
    EXPECT_EQ(image.size(), QSize(400, 260));
    // The background picture shows in the middle of the window.
    EXPECT_EQ(image.pixelColor(200, 150), QColor(0x20, 0x30, 0x60));
}
