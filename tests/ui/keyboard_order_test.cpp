// The main window's keyboard, offscreen: the Tab order the skin gives (and creation order where
// it gives none), focus handed on when a focused button disables itself, Enter and Space on a
// picture button, and the picture button's focus mark.
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/controls/action_buttons.h"
#include "ui/controls/forms.h"
#include "ui/keyboard_order.h"
#include "ui/skin/skin_builder.h"
#include "ui/ui_test_support.h"

using namespace ostra;

namespace {

QStringList Names(const QList<QWidget*>& chain) {
    QStringList names;
    for (QWidget* w : chain) names << w->objectName();
    return names;
}

QWidget* Child(QWidget& form, const char* name) {
    return form.findChild<QWidget*>(QString::fromLatin1(name));
}

const char* kMixed = R"(object F: TuForm
  Width = 400
  Height = 300
  object Min: TuMinimizeButton
    Left = 300
    Width = 20
    Height = 20
  end
  object Close: TuCloseButton
    Left = 330
    Width = 20
    Height = 20
  end
  object Tree: TuTreeView
    Top = 30
    Width = 100
    Height = 100
    TabOrder = 1
  end
  object Home: TuURLButton
    Top = 140
    Width = 60
    Height = 20
  end
  object Account: TuIDEdit
    Left = 150
    Top = 30
    Width = 100
    Height = 20
    TabOrder = 0
  end
  object Password: TuPWEdit
    Left = 150
    Top = 60
    Width = 100
    Height = 20
    TabOrder = 2
  end
  object Start: TuStartBtton
    Left = 150
    Top = 90
    Width = 80
    Height = 30
  end
  object Caption1: TuLable
    Caption = 'not a stop'
  end
  object Hidden: TuRegisterButton
    Left = 150
    Top = 130
    Width = 80
    Height = 30
    TabStop = False
  end
end
)";

}  // namespace

TEST(KeyboardOrder, SkinOrderThenCreationOrderWindowButtonsLast) {
    ui::TuForm form;
    ui::BuildSkin(test::SkinTree(kMixed), form);
    // Account (0), the tree (1) and what was made after it, the password (2) and what follows
    // it; labels and TabStop = False are not visited; minimise and close last.
    EXPECT_EQ(Names(ui::KeyboardChain(form)),
              QStringList({"Account", "Tree", "Home", "Password", "Start", "Min", "Close"}));

    // A skin that gives no TabOrder: creation order.
    ui::TuForm plain;
    ui::BuildSkin(test::SkinTree(R"(object F: TuForm
  object B: TuStartBtton
  end
  object A: TuIDEdit
  end
  object X: TuCloseButton
  end
  object C: TuPWEdit
  end
end
)"),
                  plain);
    EXPECT_EQ(Names(ui::KeyboardChain(plain)), QStringList({"B", "A", "C", "X"}));
}

TEST(KeyboardOrder, AButtonThatDisablesItselfHandsTheFocusOnNeverToTheWindowButtons) {
    ui::TuForm form;
    ui::BuildSkin(test::SkinTree(kMixed), form);
    auto* order = new ui::KeyboardOrder(form);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Start is the last before minimise: the toolkit would give minimise the focus.
    QWidget* start = Child(form, "Start");
    start->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(start->hasFocus());
    start->setEnabled(false);
    ASSERT_TRUE(test::WaitFor([&] { return Child(form, "Account")->hasFocus(); }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("nothing"));
    // In the middle of the order: the next one.
    QWidget* home = Child(form, "Home");
    home->setFocus(Qt::TabFocusReason);
    home->setEnabled(false);
    ASSERT_TRUE(test::WaitFor([&] { return Child(form, "Password")->hasFocus(); }));
    EXPECT_EQ(order->NextAfter(nullptr), Child(form, "Account"));
}

TEST(KeyboardOrder, EnterAndSpacePressAFocusedPictureButtonWhichShowsItsFocus) {
    ui::TuForm form;
    ui::BuildSkin(test::SkinTree(kMixed), form);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* start = static_cast<QAbstractButton*>(Child(form, "Start"));
    QSignalSpy clicks(start, &QAbstractButton::clicked);
    Child(form, "Account")->setFocus(Qt::TabFocusReason);
    const QImage unfocused = start->grab().toImage();
    start->setFocus(Qt::TabFocusReason);
    const QImage focused = start->grab().toImage();
    EXPECT_NE(unfocused, focused);  // the dotted frame
    QTest::keyClick(start, Qt::Key_Return);
    ASSERT_TRUE(clicks.wait(2000) || clicks.size() == 1);
    QTest::keyClick(start, Qt::Key_Space);
    EXPECT_EQ(clicks.size(), 2);
    // A disabled button takes no key.
    start->setEnabled(false);
    QTest::keyClick(start, Qt::Key_Return);
    QTest::qWait(200);
    EXPECT_EQ(clicks.size(), 2);
}
