// The skin's controls offscreen: each button's click reaches the controller interface of its
// form, the start button is enabled again after a failing start, the edits draw and hide their
// placeholders and swallow Enter, labels drag their window, and the tree refuses changes while
// it is told to.
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/controls/action_buttons.h"
#include "ui/controls/edits.h"
#include "ui/controls/forms.h"
#include "ui/controls/labels.h"
#include "ui/controls/tree_view.h"
#include "ui/ui_test_support.h"

using namespace ostra;

namespace {

// A form bound to a recording controller that notes each call it gets. Each test adds controls to
// this form as children.
class ControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Controls reach the controller through their form, so the form is bound before any
        // control is made.
        form_.SetApplication(&app_);
        form_.resize(400, 300);
    }
    // Makes a child of the form, which owns it, at a fixed geometry so that default clicks land
    // inside it.
    template <typename T>
    T* Make() {
        auto* w = new T(&form_);
        w->setGeometry(10, 10, 120, 30);
        w->show();
        return w;
    }
    test::RecordingApplication app_;
    ui::TuForm form_;
};

}  // namespace

// Each button must produce exactly its own operation and stay enabled afterwards. The QQ and
// WeChat buttons call the same operation with a different argument.
TEST_F(ControlsTest, EveryButtonCallsItsOperation) {
    struct Case {
        QAbstractButton* button;
        const char* call;
    } cases[] = {
        {Make<ui::TuStartBtton>(), "StartGame"},
        {Make<ui::TuCloseButton>(), "CloseClient"},
        {Make<ui::TuRegisterButton>(), "ShowNewAccount"},
        {Make<ui::TuChangePassButton>(), "ShowChangePassword"},
        {Make<ui::TuGetBackPassButton>(), "ShowGetBackPassword"},
        {Make<ui::TuConfigButton>(), "ShowGameSetting"},
        {Make<ui::TuRepairButton>(), "RepairClient"},
        {Make<ui::TuResolutionButton>(), "ToggleResolutionList"},
        {Make<ui::TuPhoneRepairButton>(), "ShowPhoneRegAccount"},
        {Make<ui::TuQQBtton>(), "LoginQueryQQandWXUrl 2"},
        {Make<ui::TuWeiXinBtton>(), "LoginQueryQQandWXUrl 1"},
        {Make<ui::Tu360Btton>(), "Start360"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the comparison sees only this click's call.
        app_.calls.clear();
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(app_.calls, QStringList{c.call});
        EXPECT_TRUE(c.button->isEnabled()) << c.call;
    }
    auto* url = Make<ui::TuURLButton>();
    // The URL button forwards its own FURL to the controller.
    url->FURL = "https://example.com/pay";
    app_.calls.clear();
    url->click();
    EXPECT_EQ(app_.calls, QStringList{"OpenURL https://example.com/pay"});

    auto* exchange = Make<ui::TLoginExchange>();
    app_.calls.clear();
    exchange->click();
    // The click both turns the exchange's check on and asks the controller to set the login
    // password.
    EXPECT_TRUE(exchange->Check());
    EXPECT_EQ(app_.calls, QStringList{"SetLoginPasswd"});
}

TEST_F(ControlsTest, StartButtonIsDisabledDuringTheStartAndEnabledAfterIt) {
    // A second click while the start runs must not start it again, whether or not it fails.
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "a failing start" : "a start");
        // A fresh button each pass, so the failing pass does not inherit the first pass's state.
        auto* start = Make<ui::TuStartBtton>();
        app_.calls.clear();
        app_.failStart = fail;
        bool enabledDuring = true;
        // This hook runs inside StartGame, so it reads the button's state in the middle of the
        // start.
        app_.duringStart = [&] { enabledDuring = start->isEnabled(); };
        start->click();
        EXPECT_EQ(app_.calls, QStringList{"StartGame"});
        EXPECT_FALSE(enabledDuring);
        EXPECT_TRUE(start->isEnabled());
    }
}

TEST_F(ControlsTest, CloseButtonWithoutControllerClosesItsForm) {
    // With the form detached from the recorder, the close button falls back to closing its own
    // form.
    form_.SetApplication(nullptr);
    form_.show();
    auto* close = Make<ui::TuCloseButton>();
    close->click();
    EXPECT_FALSE(form_.isVisible());
    // Nothing else happens without a controller.
    form_.show();
    Make<ui::TuStartBtton>()->click();
    // The recorder is no longer bound, so no call reaches it.
    EXPECT_TRUE(app_.calls.isEmpty());
}

TEST_F(ControlsTest, ButtonTakesClicksOnlyOnItsPicture) {
    auto* button = Make<ui::TuRegisterButton>();
    QImage shape(20, 20, QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) shape.setPixel(x, y, qRgba(200, 0, 0, 255));
    button->Picture.image = shape;
    button->setGeometry(0, 0, 20, 20);
    // (5, 15) falls on a transparent pixel, so no call is made. (5, 5) on an opaque one reaches
    // the register operation.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 15));
    EXPECT_TRUE(app_.calls.isEmpty());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(app_.calls, QStringList{"ShowNewAccount"});
}

TEST_F(ControlsTest, PlaceholderIsDrawnInSilverAtFiveWhileEmptyAndUnfocused) {
    auto* edit = Make<ui::TuIDEdit>();
    edit->setGeometry(10, 10, 200, 30);
    QPalette dark = edit->palette();
    dark.setColor(QPalette::Base, Qt::black);
    // A black base makes the silver placeholder stand out in the grab.
    edit->setPalette(dark);
    auto* other = Make<ui::TuPWEdit>();
    other->move(10, 60);
    form_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
    // Focus goes to the other edit, so this edit is empty and unfocused.
    other->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(edit->FHelpText, QStringLiteral("用户名/邮箱/手机号"));
    EXPECT_TRUE(edit->FHelpTextDef.isEmpty());
    EXPECT_EQ(edit->HelpTextOrigin().x(), 5);
    EXPECT_TRUE(edit->HelpTextShown());

    auto silverColumns = [&] {
        const QImage shot = edit->grab().toImage();
        int first = -1;
        // Inside the frame, the first column with a pixel of the placeholder's silver.
        for (int x = 2; x < shot.width() && first < 0; ++x)
            for (int y = 3; y < shot.height() - 3; ++y) {
                const QColor c = shot.pixelColor(x, y);
                // Silver means a grey near 0xC0, within 12 either way. The scan starts at column 2
                // and skips three rows at the top and bottom to stay inside the frame.
                if (std::abs(c.red() - 0xC0) < 12 && c.red() == c.green() &&
                    c.green() == c.blue()) {
                    first = x;
                    break;
                }
            }
        return first;
    };
    const int first = silverColumns();
    EXPECT_GE(first, 5);
    // The glyph's first inked column may sit a few pixels after the origin of 5.
    EXPECT_LE(first, 8);

    edit->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(test::WaitFor([&] { return edit->hasFocus(); }));
    EXPECT_FALSE(edit->HelpTextShown());
    EXPECT_EQ(silverColumns(), -1);

    // The first non-empty help text becomes the default.
    edit->SetHelpText("账号");
    edit->SetHelpText("");
    // The empty text does not replace the default; the first non-empty text stays.
    EXPECT_EQ(edit->FHelpTextDef, QStringLiteral("账号"));
    EXPECT_EQ(other->FHelpText, QStringLiteral("请输入密码"));
}

TEST_F(ControlsTest, EnterIsSwallowedAndPasswordsShowStars) {
    auto* edit = Make<ui::TuPWEdit>();
    QSignalSpy returned(edit, &QLineEdit::returnPressed);
    QTest::keyClicks(edit, "abc");
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(edit->text(), "abc");
    // Neither Return nor Enter changes the text or emits returnPressed, and three characters show
    // as three stars.
    EXPECT_EQ(returned.count(), 0);
    EXPECT_EQ(edit->displayText(), "***");
}

TEST_F(ControlsTest, LabelsAndImagesDragTheWindow) {
    form_.move(100, 100);
    form_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
    auto* label = Make<ui::TuLable>();
    auto* image = Make<ui::TuImage>();
    image->move(10, 60);
    for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(image)}) {
        const QPoint start = form_.pos();
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
        // The move carries the left button in its button state, so it counts as a drag from the
        // press at (5, 5). A move of (30, 20) moves the window by the same amount.
        QMouseEvent move(QEvent::MouseMove, QPointF(35, 25), w->mapToGlobal(QPointF(35, 25)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(w, &move);
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(35, 25));
        EXPECT_EQ(form_.pos(), start + QPoint(30, 20));
    }
}

TEST_F(ControlsTest, TreeRefusesChangesWhileToldTo) {
    auto* tree = Make<ui::TuTreeView>();
    tree->setGeometry(0, 0, 200, 200);
    auto* a = new QTreeWidgetItem(tree, {"a"});
    auto* b = new QTreeWidgetItem(tree, {"b"});
    bool allowed = false;
    QList<QTreeWidgetItem*> changes;
    int presses = 0;
    tree->OnChanging = [&] { return allowed; };
    tree->OnChange = [&](QTreeWidgetItem* n) { changes << n; };
    tree->OnMouseDown = [&](QTreeWidgetItem*, Qt::MouseButton) { ++presses; };
    form_.show();
    // The veto applies to programmatic selection too: SelectNode reports false.
    EXPECT_FALSE(tree->SelectNode(a));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(b).center());
    EXPECT_EQ(tree->Selected(), nullptr);
    // A refused click still reports the press, but selects nothing and reports no change.
    EXPECT_EQ(presses, 1);
    allowed = true;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(b).center());
    EXPECT_EQ(tree->Selected(), b);
    // Once allowed, one click selects b and reports exactly one change.
    EXPECT_EQ(changes, QList<QTreeWidgetItem*>{b});
}
