// ostra-pack skin render: text and compiled skins become a PNG of the window's size, see-through
// where the skin leaves it so, or opaque as without a compositing manager; each dialog a PNG of
// its own; what cannot be read is refused with the usage exit code.
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

using namespace ostra::test;

namespace {

int Render(const QStringList& args, QByteArray* err = nullptr) {
    QProcess pack;
    pack.start(ProgramPath("ostra-pack"), QStringList{"skin", "render"} + args);
    if (!pack.waitForFinished(60000))
        return -1;
    if (err)
        *err = pack.readAllStandardError();
    return pack.exitCode();
}

}  // namespace

TEST(SkinRenderTest, TextAndCompiledSkinsRender) {
    TempDir dir;
    struct Case {
        QString skin;
        QSize size;
    } cases[] = {
        {SourcePath("skins/minimal/skin.txt"), {320, 240}},
        {QStringLiteral(OSTRA_SKINS_DIR "/default/default.skin"), {867, 461}},
    };
    for (const Case& c : cases) {
        const QString out = dir.file("shot.png");
        QByteArray err;
        ASSERT_EQ(Render({c.skin, "-o", out}, &err), 0) << err.toStdString();
        const QImage shot(out);
        EXPECT_EQ(shot.size(), c.size);
        // The corner outside the rounded frame stays see-through; the middle is drawn.
        EXPECT_GT(shot.pixelColor(c.size.width() / 2, c.size.height() / 2).alpha(), 0);
    }
    const QImage framed(dir.file("shot.png"));
    EXPECT_EQ(framed.pixelColor(0, 0).alpha(), 0);
}

TEST(SkinRenderTest, UnreadableSkinsAreRefused) {
    TempDir dir;
    const QString bad = dir.write("bad.txt", "object MainForm: TMainForm\n  Left = \nend\n");
    QByteArray err;
    EXPECT_EQ(Render({bad, "-o", dir.file("x.png")}, &err), 2);
    EXPECT_TRUE(err.contains("line")) << err.toStdString();
    EXPECT_EQ(Render({dir.file("missing.txt"), "-o", dir.file("x.png")}), 2);
    EXPECT_EQ(Render({bad}), 2);
}

TEST(SkinRenderTest, EachDialogRendersOverTheSkin) {
    TempDir dir;
    const QString skin = QStringLiteral(OSTRA_SKINS_DIR "/default/default.skin");
    for (const char* form : {"TFrmSetting", "TFrmNewAccount", "TFrmPhoneRegAccount",
                             "TFRMChangePWD", "TfrmGetBackPwd"}) {
        SCOPED_TRACE(form);
        const QString out = dir.file(QLatin1String(form) + ".png");
        QByteArray err;
        ASSERT_EQ(Render({skin, "--form", form, "-o", out}, &err), 0) << err.toStdString();
        const QImage shot(out);
        EXPECT_GT(shot.width(), 150);
        EXPECT_GT(shot.height(), 100);
        // A dialog is opaque everywhere, unlike the skinned window's corners.
        EXPECT_EQ(shot.pixelColor(1, 1).alpha(), 255);
    }
    QByteArray err;
    EXPECT_EQ(Render({skin, "--form", "TNoSuchForm", "-o", dir.file("x.png")}, &err), 2);
    EXPECT_TRUE(err.contains("TFrmSetting")) << err.toStdString();
}

TEST(SkinRenderTest, DialogsTakeTheSkinsColours) {
    TempDir dir;
    // A light skin: the tree's background becomes the dialogs' surface.
    const QString skin = dir.write("light.txt", R"(object MainForm: TuForm
  object Tree: TuTreeView
    Width = 100
    Height = 100
    Color = $00F0E8E0
  end
  object Id: TuIDEdit
    Left = 110
    Width = 100
    Height = 24
    Color = clWhite
    Font.Color = $00402010
  end
end
)");
    const QString out = dir.file("setting.png");
    QByteArray err;
    ASSERT_EQ(Render({skin, "--form", "TFrmSetting", "-o", out}, &err), 0) << err.toStdString();
    const QImage shot(out);
    EXPECT_EQ(QColor(shot.pixel(2, shot.height() - 2)), QColor(0xE0, 0xE8, 0xF0));
    // The default skin keeps the dialogs' own dark look.
    ASSERT_EQ(Render({QStringLiteral(OSTRA_SKINS_DIR "/default/default.skin"), "--form",
                      "TFrmSetting", "-o", out}),
              0);
    EXPECT_EQ(QColor(QImage(out).pixel(2, shot.height() - 2)), QColor(0x12, 0x1A, 0x2C));
}

TEST(SkinRenderTest, WithoutACompositorTheWindowIsOpaque) {
    TempDir dir;
    const QString out = dir.file("opaque.png");
    QByteArray err;
    ASSERT_EQ(Render({QStringLiteral(OSTRA_SKINS_DIR "/default/default.skin"), "-o", out,
                      "--no-compositor"},
                     &err),
              0)
        << err.toStdString();
    const QImage shot(out);
    ASSERT_EQ(shot.size(), QSize(867, 461));
    // The corner outside the rounded frame shows the artwork's colour: opaque, and not black.
    const QColor corner = shot.pixelColor(0, 0);
    EXPECT_EQ(corner.alpha(), 255);
    EXPECT_NE(corner.rgb(), QColor(Qt::black).rgb());
    // The rest is the picture the launcher shows with a compositor.
    const QString composited = dir.file("composited.png");
    ASSERT_EQ(Render({QStringLiteral(OSTRA_SKINS_DIR "/default/default.skin"), "-o", composited}),
              0);
    EXPECT_EQ(QImage(composited).pixelColor(433, 20), shot.pixelColor(433, 20));
}
