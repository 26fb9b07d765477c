// One window shows the artwork: the main window draws the pictures tagged for its layer under its
// controls, with their alpha on a see-through surface where a compositing manager runs and over
// an opaque backdrop of the artwork's colour where none does; it follows a manager that starts or
// stops; the left button on its bare surface or a picture drags it.
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/controls/labels.h"
#include "ui/controls/picture.h"
#include "ui/splash_form.h"
#include "ui/ui_test_support.h"

using namespace ostra;

namespace {

// A half-transparent red picture at (4, 6), one in a panel at (52, 23), an image without a
// picture, a button drawn over the first picture and the bare surface elsewhere.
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

struct Window {
    explicit Window(bool composited, int bits = 32) : display(bits), splash(nullptr, "title") {
        form = new ui::TMainForm(&splash, &display);
        form->CompositorRunning = [this] { return compositor; };
        compositor = composited;
        form->LoadFromSkinTree(test::SkinTree(Skin()), QString());
    }
    QImage Shot() { return form->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    bool compositor = false;
    test::FixedDisplay display;
    ui::TSplashForm_Login_OstraVx splash;
    ui::TMainForm* form;
};

void Send(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, to->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

}  // namespace

TEST(OneWindowTest, LayerHoldsThePicturesWithTheirAlpha) {
    Window w(true);
    const QImage& layer = w.form->Layer();
    ASSERT_EQ(layer.size(), QSize(100, 60));
    const QColor drawn = layer.pixelColor(5, 7);
    EXPECT_EQ(drawn.red(), 255);
    EXPECT_NEAR(drawn.alpha(), 128, 2);
    EXPECT_EQ(layer.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(layer.pixelColor(43, 9).alpha(), 0);          // the image without a picture
    EXPECT_NEAR(layer.pixelColor(53, 24).alpha(), 128, 2);  // nested in a panel
    // The pictures are not controls any more: a click there reaches the window itself.
    EXPECT_TRUE(w.form->findChild<ui::TuImage*>("Back")->isHidden());
    EXPECT_EQ(w.form->childAt(5, 7), nullptr);
}

TEST(OneWindowTest, ComposedSeeThroughOrOpaqueOnTheBackdrop) {
    {
        Window w(true);
        EXPECT_TRUE(w.form->Composited());
        EXPECT_TRUE(w.form->testAttribute(Qt::WA_TranslucentBackground));
        const QImage shot = w.Shot();
        EXPECT_EQ(shot.pixelColor(1, 1).alpha(), 0);  // the desktop shows there
        EXPECT_NEAR(shot.pixelColor(5, 7).alpha(), 128, 2);
    }
    {
        Window w(false);
        EXPECT_FALSE(w.form->Composited());
        EXPECT_FALSE(w.form->testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_TRUE(w.form->windowFlags() & Qt::FramelessWindowHint);
        // The backdrop is the artwork's own colour, not black and not the key colour.
        EXPECT_EQ(w.form->Backdrop(), QColor(255, 0, 0));
        const QImage shot = w.Shot();
        EXPECT_EQ(shot.pixelColor(1, 1), QColor(255, 0, 0));
        EXPECT_EQ(shot.pixelColor(95, 55), QColor(255, 0, 0));
        EXPECT_EQ(shot.pixelColor(5, 7), QColor(255, 0, 0));  // the picture, on the backdrop
    }
}

TEST(OneWindowTest, WithoutArtworkTheBackdropIsTheDesktopColour) {
    test::FixedDisplay display(32);
    ui::TSplashForm_Login_OstraVx splash(nullptr, "title");
    auto* form = new ui::TMainForm(&splash, &display);
    form->CompositorRunning = [] { return false; };
    form->LoadFromSkinTree(test::SkinTree("object MainForm: TMainForm\nend\n"), QString());
    const QColor backdrop = form->Backdrop();
    EXPECT_EQ(backdrop, QGuiApplication::palette().color(QPalette::Window));
    EXPECT_EQ(form->grab().toImage().pixelColor(10, 10), backdrop);
    EXPECT_NE(backdrop, QColor(Qt::black));
}

TEST(OneWindowTest, SixteenBitDisplayKeepsThePicturesAsControls) {
    Window w(false, 16);
    EXPECT_TRUE(w.form->Layer().isNull());
    EXPECT_FALSE(w.form->findChild<ui::TuImage*>("Back")->isHidden());
}

TEST(OneWindowTest, FollowsACompositingManagerThatStartsOrStops) {
    Window w(false);
    w.form->show();
    w.form->move(70, 50);
    w.form->FollowCompositor();
    EXPECT_FALSE(w.form->testAttribute(Qt::WA_TranslucentBackground));
    w.compositor = true;
    w.splash.TimerTimer();  // the splash timer asks every second
    EXPECT_TRUE(w.form->Composited());
    EXPECT_TRUE(w.form->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(w.form->isVisible());
    EXPECT_EQ(w.form->pos(), QPoint(70, 50));
    EXPECT_EQ(w.Shot().pixelColor(1, 1).alpha(), 0);
    w.compositor = false;
    w.splash.TimerTimer();
    EXPECT_FALSE(w.form->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(w.form->isVisible());
    EXPECT_EQ(w.Shot().pixelColor(1, 1), QColor(255, 0, 0));
}

// Offscreen there is no window manager to move the window, so the window follows the mouse.
TEST(OneWindowTest, LeftButtonOnTheSurfaceOrAPictureDragsTheWindow) {
    Window w(true);
    w.form->show();
    for (const QPoint grip : {QPoint(5, 7), QPoint(30, 40)}) {  // a picture, the bare surface
        w.form->move(100, 100);
        Send(w.form, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
        Send(w.form, QEvent::MouseMove, grip + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
        Send(w.form, QEvent::MouseButtonRelease, grip + QPoint(30, 20), Qt::LeftButton,
             Qt::NoButton);
        EXPECT_EQ(w.form->pos(), QPoint(130, 120)) << grip.x() << "," << grip.y();
    }
    // Other buttons do not drag.
    w.form->move(100, 100);
    Send(w.form, QEvent::MouseButtonPress, {30, 40}, Qt::RightButton, Qt::RightButton);
    Send(w.form, QEvent::MouseMove, {60, 60}, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(w.form->pos(), QPoint(100, 100));
}
