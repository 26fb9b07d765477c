// Controls stay readable on a dark skin: the selected server keeps its colour on a visible mark
// while the tree is disabled, the resolution list's pop-up takes the skin's dark colours, and
// typed text starts a few pixels in from the edit's edge, where the placeholder starts.
#include <QAbstractItemView>
#include <QTest>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include "ui/controls/combo_boxes.h"
#include "ui/controls/edits.h"
#include "ui/controls/tree_view.h"
#include "ui/main_form.h"
#include "ui/splash_form.h"
#include "ui/ui_test_support.h"

using namespace ostra;

namespace {

// The default skin's dark colours.
constexpr char kSkin[] = R"(object MainForm: TMainForm
  ClientWidth = 300
  ClientHeight = 200
  object Tree: TuTreeView
    Left = 0
    Top = 0
    Width = 150
    Height = 120
    Color = $002C1A12
    Font.Color = $00D8E4E8
  end
  object Resolution: TuResolutionCombobox
    Left = 160
    Top = 10
    Width = 120
    Height = 22
    Color = $0020110B
    Ctl3D = False
    Font.Color = $00D8E4E8
  end
  object Account: TuIDEdit
    Left = 160
    Top = 60
    Width = 120
    Height = 30
    Color = $0020110B
    Font.Color = $00D8E4E8
  end
end
)";

// Contrast of two colours as the web's accessibility guidelines measure it (1 to 21).
double Contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Window {
    Window() : display(32), splash(nullptr, "t") {
        form = new ui::TMainForm(&splash, &display);
        form->CompositorRunning = [] { return false; };
        form->LoadFromSkinTree(test::SkinTree(kSkin), QString());
        QCoreApplication::processEvents();
    }
    test::FixedDisplay display;
    ui::TSplashForm_Login_OstraVx splash;
    ui::TMainForm* form;
};

}  // namespace

TEST(ReadableControlsTest, SelectedServerReadableWhileTheTreeIsDisabled) {
    Window w;
    ui::TuTreeView* tree = w.form->TreeView;
    ASSERT_TRUE(tree);
    auto* group = new QTreeWidgetItem(tree, {QStringLiteral("一区")});
    auto* server = new QTreeWidgetItem(group, {QStringLiteral("烈焰")});
    tree->expandAll();
    tree->OnAdvancedCustomDrawItem = [](const QTreeWidgetItem*, QStyleOptionViewItem& option) {
        option.palette.setColor(QPalette::Text, QColor(0, 255, 0));
        option.palette.setColor(QPalette::HighlightedText, QColor(0, 255, 0));
    };
    tree->setCurrentItem(server);
    const QColor base = tree->palette().color(QPalette::Base);
    for (const bool enabled : {true, false}) {
        tree->setEnabled(enabled);
        const QImage shot = tree->viewport()->grab().toImage();
        const QRect row = tree->visualItemRect(server);
        // The mark, right of the text, stands out from the tree and carries the lime text.
        const QColor mark = shot.pixelColor(row.right() - 3, row.center().y());
        EXPECT_NE(mark, base) << "enabled " << enabled;
        EXPECT_GT(Contrast(mark, QColor(0, 255, 0)), 4.5) << "enabled " << enabled;
        bool lime = false;
        for (int x = row.left(); x < row.right() && !lime; ++x)
            for (int y = row.top(); y <= row.bottom() && !lime; ++y) {
                const QColor c = shot.pixelColor(x, y);
                lime = c.green() > 200 && c.red() < 90 && c.blue() < 90;
            }
        EXPECT_TRUE(lime) << "enabled " << enabled;
    }
}

TEST(ReadableControlsTest, ResolutionPopupTakesTheSkinsDarkColours) {
    Window w;
    ui::TuResolutionCombobox* combo = w.form->ResolutionCombobox;
    ASSERT_TRUE(combo);
    combo->addItems({"1024x768", "1280x720", "1920x1080"});
    w.form->show();
    combo->ToggleDropDown();
    QWidget* popup = combo->view()->window();
    ASSERT_TRUE(test::WaitFor([&] { return popup->isVisible(); }));
    const QImage shot = popup->grab().toImage();
    // Mostly the skin's dark colour, with the skin's light text on it.
    int dark = 0, total = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2, ++total)
            dark += shot.pixelColor(x, y).lightness() < 80;
    EXPECT_GT(dark, total / 2) << "dark pixels " << dark << " of " << total;
    const QColor text = combo->view()->palette().color(QPalette::Text);
    EXPECT_GT(Contrast(text, combo->view()->palette().color(QPalette::Base)), 4.5);
    combo->ToggleDropDown();
}

TEST(ReadableControlsTest, TypedTextStartsWhereThePlaceholderStarts) {
    Window w;
    ui::TuIDEdit* edit = w.form->EditID;
    ASSERT_TRUE(edit);
    w.form->show();
    edit->setFocus();
    edit->setText(QStringLiteral("WWWW"));
    edit->setCursorPosition(0);
    edit->deselect();
    const QImage shot = edit->grab().toImage();
    const QColor background = edit->palette().color(QPalette::Base);
    // The first column (past the frame) where the text's light strokes are.
    int first = -1;
    for (int x = 2; x < shot.width() && first < 0; ++x) {
        int light = 0;
        for (int y = 3; y < shot.height() - 3; ++y)
            light += shot.pixelColor(x, y).lightness() > background.lightness() + 60;
        if (light >= 2)
            first = x;
    }
    shot.save("/tmp/dw/edit.png");
    ASSERT_GE(first, 0);
    EXPECT_GE(first, 4);
    EXPECT_LE(first, 9);
}
