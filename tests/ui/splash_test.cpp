// The splash layer: it draws the pictures the binding handed over with their alpha, draws
// nothing on a 16-bit display, follows and leads the main window, and its timer watches the
// game clients and clears the tree-filled flag.
#include <QBuffer>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/controls/labels.h"
#include "ui/controls/picture.h"
#include "ui/splash_form.h"
#include "ui/ui_test_support.h"

using namespace ostra;

namespace {

QByteArray Skin() {
    const QByteArray data =
        ui::PictureDataOfFile(test::PngBytes({8, 8}, QColor(255, 0, 0, 128))).value().toHex();
    return R"(object MainForm: TMainForm
  ClientWidth = 100
  ClientHeight = 60
  object Back: TuImage
    Left = 4
    Top = 6
    Width = 8
    Height = 8
    Picture.Data = {)" +
           data + R"(}
  end
  object Empty: TuImage
    Left = 40
    Top = 6
    Width = 8
    Height = 8
  end
  object Frame: TPanel
    Left = 50
    Top = 20
    Width = 30
    Height = 30
    object Nested: TuImage
      Left = 2
      Top = 3
      Width = 8
      Height = 8
      Picture.Data = {)" +
           data + R"(}
    end
  end
end
)";
}

struct Windows {
    explicit Windows(int bits, bool load = true) : display(bits), splash(nullptr, "title") {
        form = new ui::TMainForm(&splash, &display);
        if (load)
            form->LoadFromSkinTree(test::SkinTree(Skin()), QString());
    }
    test::FixedDisplay display;
    ui::TSplashForm_Login_OstraVx splash;
    ui::TMainForm* form;
};

}  // namespace

TEST(SplashTest, LayerHoldsThePicturesWithTheirAlpha) {
    Windows w(32);
    const QImage& layer = w.splash.Layer();
    ASSERT_EQ(layer.size(), QSize(100, 60));
    const QColor drawn = layer.pixelColor(5, 7);
    EXPECT_EQ(drawn.red(), 255);
    EXPECT_NEAR(drawn.alpha(), 128, 2);
    EXPECT_EQ(layer.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(layer.pixelColor(43, 9).alpha(), 0);          // the image without a picture
    EXPECT_NEAR(layer.pixelColor(53, 24).alpha(), 128, 2);  // nested in a panel
    EXPECT_TRUE(w.splash.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(w.splash.windowFlags() & Qt::FramelessWindowHint);
}

TEST(SplashTest, SixteenBitDisplayKeepsTheFrameAndDrawsNothing) {
    Windows w(16);
    EXPECT_TRUE(w.splash.Layer().isNull());
    EXPECT_FALSE(w.splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(w.form->findChild<ui::TuImage*>("Back")->isHidden());
}

TEST(SplashTest, WindowsMoveTogetherOnceTheSkinIsLoaded) {
    Windows early(32, false);
    const QPoint formAt = early.form->pos();
    early.splash.move(formAt + QPoint(40, 40));
    EXPECT_EQ(early.form->pos(), formAt);  // no skin yet: the main window stays

    Windows w(32);
    w.splash.show();
    w.splash.move(QPoint(120, 80));
    EXPECT_TRUE(test::WaitFor([&] { return w.form->pos() == QPoint(120, 80); }));
    w.form->move(QPoint(30, 20));
    EXPECT_TRUE(test::WaitFor([&] { return w.splash.pos() == QPoint(30, 20); }));
}

TEST(SplashTest, ShowingTheSplashShowsTheMainWindow) {
    Windows w(32);
    w.form->hide();
    w.splash.show();
    EXPECT_TRUE(w.form->isVisible());
    EXPECT_TRUE(w.splash.testAttribute(Qt::WA_ShowWithoutActivating));
}
