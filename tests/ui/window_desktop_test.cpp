// The launcher's windows on the desktop: a skin window larger than the screen shrinks to fit and
// keeps its top edge on the screen, every window shows the launcher's icon (the operator's
// picture or the built-in one), and message boxes come back in front of the main window with
// the forms when the launcher is activated.
#include <QApplication>
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>

#include <gtest/gtest.h>

#include "ui/main_form.h"
#include "ui/splash_form.h"
#include "ui/ui_test_support.h"
#include "ui/window_fit.h"
#include "ui/window_icon.h"

using namespace ostra;

namespace {

QImage Decoded(const QByteArray& png) {
    QImage image;
    image.loadFromData(png, "PNG");
    return image;
}

}  // namespace

TEST(WindowFit, ShrinksOnlyWhatDoesNotFit) {
    const struct {
        QSize window, available;
        double shrink;  // 0: fits as it is
    } cases[] = {
        {{867, 461}, {1024, 768}, 0},
        {{867, 461}, {867, 461}, 0},
        {{867, 461}, {853, 533}, 853.0 / 867},   // 1280x800 at scale 1.5
        {{867, 461}, {640, 400}, 640.0 / 867},   // 1280x800 at scale 2
        {{867, 461}, {512, 300}, 512.0 / 867},   // 1024x600 at scale 2
        {{867, 461}, {1000, 400}, 400.0 / 461},  // a wide screen: the height decides
        {{867, 461}, {0, 0}, 0},                 // no screen size known
        {{0, 0}, {800, 600}, 0},
    };
    for (const auto& c : cases) {
        const std::optional<double> f = ui::ShrinkToFit(c.window, c.available);
        if (c.shrink == 0) {
            EXPECT_FALSE(f) << c.available.width() << "x" << c.available.height();
        } else {
            ASSERT_TRUE(f);
            EXPECT_DOUBLE_EQ(*f, c.shrink);
        }
    }
}

TEST(WindowFit, TheNewScaleMakesTheWindowFitInDevicePixels) {
    const struct {
        const char* current;
        int screenWidth, screenHeight;
        const char* expected;
    } cases[] = {
        {"1.5", 1280, 800, "1.475"}, {"2", 1280, 800, "1.476"}, {"1.5", 1024, 600, "1.179"},
        {"2", 1024, 600, "1.181"},   {"", 800, 600, "0.922"},   {"nonsense", 800, 600, "0.922"},
    };
    for (const auto& c : cases) {
        bool given = false;
        double now = QByteArray(c.current).toDouble(&given);
        if (!given)
            now = 1;
        const QSize logical(int(c.screenWidth / now), int(c.screenHeight / now));
        const std::optional<double> shrink = ui::ShrinkToFit({867, 461}, logical);
        ASSERT_TRUE(shrink) << c.current;
        const QByteArray scale = ui::ShrunkScaleFactor(c.current, *shrink);
        EXPECT_EQ(scale, c.expected) << c.current << " " << c.screenWidth;
        // The window at that scale, in the screen's pixels, is inside the screen.
        EXPECT_LE(867 * scale.toDouble(), c.screenWidth);
        EXPECT_LE(461 * scale.toDouble(), c.screenHeight);
    }
}

TEST(WindowFit, PlacedCentredWithItsTopEdgeOnTheScreen) {
    const QRect screen(0, 0, 853, 533);
    EXPECT_EQ(ui::PlaceOnScreen({400, 300}, screen), QPoint(227, 117));
    // Wider or taller than the free area: never left of or above it.
    EXPECT_EQ(ui::PlaceOnScreen({867, 461}, screen), QPoint(0, 36));
    EXPECT_EQ(ui::PlaceOnScreen({867, 600}, QRect(0, 30, 853, 503)), QPoint(0, 30));
    // A panel on the left: the free area starts after it.
    EXPECT_EQ(ui::PlaceOnScreen({900, 400}, QRect(48, 0, 800, 600)), QPoint(48, 100));
}

TEST(WindowFit, TheSkinsWindowSizeAsTheBuilderAppliesIt) {
    EXPECT_EQ(ui::SkinWindowSize(test::SkinTree("object MainForm: TMainForm\nend\n")),
              QSize(867, 461));
    EXPECT_EQ(ui::SkinWindowSize(test::SkinTree(
                  "object MainForm: TMainForm\n  ClientWidth = 1200\n  ClientHeight = 700\nend\n")),
              QSize(1200, 700));
    EXPECT_EQ(ui::SkinWindowSize(test::SkinTree("object MainForm: TMainForm\n  Width = 300\n"
                                                "  ClientWidth = 500\n  Height = 90\nend\n")),
              QSize(500, 90));
    // What the builder makes of the same skin.
    test::FixedDisplay display(32);
    ui::TMainForm form(nullptr, &display);
    form.CompositorRunning = [] { return false; };
    form.LoadFromSkinTree(test::SkinTree("object MainForm: TMainForm\n  Width = 300\n"
                                         "  ClientWidth = 500\n  Height = 90\nend\n"),
                          QString(), false);
    EXPECT_EQ(form.size(), QSize(500, 90));
}

TEST(WindowIcon, TheBuiltInIconOrTheOperatorsPicture) {
    const QImage builtIn = Decoded(ui::LauncherIconPng(std::nullopt));
    ASSERT_FALSE(builtIn.isNull());
    EXPECT_EQ(builtIn.size(), QSize(256, 256));
    EXPECT_TRUE(builtIn.hasAlphaChannel());
    EXPECT_FALSE(ui::LauncherIcon(std::nullopt).isNull());
    EXPECT_EQ(ui::LauncherIcon(std::nullopt).availableSizes().size(), 4);

    const struct {
        const char* what;
        std::optional<QByteArray> png;
        QSize size;  // empty: the built-in one is used
        QColor colour;
    } cases[] = {
        {"operator's picture", test::PngBytes({64, 64}, Qt::red), {64, 64}, Qt::red},
        {"large picture, scaled down", test::PngBytes({1024, 512}, Qt::blue), {256, 128}, Qt::blue},
        {"not a picture", QByteArray("not a png at all"), {}, {}},
        {"cut short", test::PngBytes({64, 64}, Qt::red).left(40), {}, {}},
        {"empty", QByteArray(), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage image = Decoded(ui::LauncherIconPng(c.png));
        ASSERT_FALSE(image.isNull());
        if (c.size.isEmpty()) {
            EXPECT_EQ(image, builtIn);
            continue;
        }
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), c.colour);
        const QIcon icon = ui::LauncherIcon(c.png);
        EXPECT_EQ(icon.pixmap(c.size).toImage().pixelColor(c.size.width() / 2, 2), c.colour);
    }
}

TEST(WindowIcon, EveryWindowShowsItAndTheApplicationNamesItsEntry) {
    const QString name = QCoreApplication::applicationName();
    ui::ApplyLauncherIdentity(test::PngBytes({32, 32}, Qt::green), QStringLiteral("ostra-Game"));
    EXPECT_EQ(QGuiApplication::desktopFileName(), "ostra-Game");
    EXPECT_EQ(QCoreApplication::applicationName(), "ostra-Game");
    QWidget window;
    QMessageBox box;
    for (QWidget* w : {&window, static_cast<QWidget*>(&box)}) {
        const QImage shown = w->windowIcon().pixmap(32, 32).toImage();
        EXPECT_EQ(shown.pixelColor(16, 16), QColor(Qt::green));
    }
    QCoreApplication::setApplicationName(name);
    QGuiApplication::setDesktopFileName(QString());
    QGuiApplication::setWindowIcon(QIcon());
}

TEST(FrontWindows, MessageBoxesComeBackInFrontWithTheForms) {
    test::FixedDisplay display(32);
    ui::TSplashForm_Login_OstraVx splash(nullptr, QStringLiteral("Ostra"));
    auto* main = new ui::TMainForm(&splash, &display);
    main->CompositorRunning = [] { return false; };
    main->LoadFromSkinTree(test::SkinTree("object MainForm: TMainForm\nend\n"), QString());
    QWidget form(main, Qt::Dialog);
    form.setWindowTitle(QStringLiteral("修改密码"));
    splash.AddFrontWindow(&form);
    QWidget hidden(main, Qt::Dialog);
    splash.AddFrontWindow(&hidden);
    EXPECT_TRUE(splash.FrontWindows().isEmpty());

    form.show();
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("文字"),
                    QMessageBox::Ok, main);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    QCoreApplication::processEvents();
    // The box waits for an answer: it ends on top; the hidden form stays hidden.
    EXPECT_EQ(splash.FrontWindows(), (QList<QWidget*>{&form, &box}));
    box.hide();
    EXPECT_EQ(splash.FrontWindows(), (QList<QWidget*>{&form}));
}
