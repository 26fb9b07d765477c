// What a screen reader finds in the launcher's windows, read through the toolkit's accessibility
// interface as an assistive technology reads it: every control a player can reach by keyboard
// has a name and a role, the picture buttons are named by caption, hint or kind, the progress
// bars expose their value, the login switch is a check box with its state, and the dialogs are
// named by their titles.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "form_windows_fixture.h"
#include "ui/accessible_controls.h"
#include "ui/controls/action_buttons.h"
#include "ui/controls/progress_bars.h"
#include "ui/main_form.h"
#include "ui/qt_prompt.h"
#include "ui/splash_form.h"
#include "ui/ui_test_support.h"

using namespace ostra;

namespace {

// A skin as an operator may write it: a start button without a caption, a close and a minimise
// button with nothing but their pictures, a button named only by its hint, no TabOrder.
constexpr char kSkin[] = R"(object MainForm: TMainForm
  ClientWidth = 400
  ClientHeight = 300
  object Tree: TuTreeView
    Left = 0
    Top = 0
    Width = 150
    Height = 120
  end
  object Servers: TuServerCombobox
    Left = 160
    Top = 130
    Width = 120
    Height = 22
  end
  object Resolution: TuResolutionCombobox
    Left = 160
    Top = 10
    Width = 120
    Height = 22
  end
  object Account: TuIDEdit
    Left = 160
    Top = 40
    Width = 120
    Height = 24
  end
  object Password: TuPWEdit
    Left = 160
    Top = 70
    Width = 120
    Height = 24
  end
  object Start: TuStartBtton
    Left = 10
    Top = 200
    Width = 100
    Height = 40
  end
  object Close: TuCloseButton
    Left = 370
    Top = 4
    Width = 20
    Height = 20
  end
  object Minimize: TuMinimizeButton
    Left = 345
    Top = 4
    Width = 20
    Height = 20
  end
  object Config: TuConfigButton
    Left = 120
    Top = 200
    Width = 60
    Height = 20
    Caption = '&Settings'
  end
  object Pay: TuURLButton
    Left = 190
    Top = 200
    Width = 60
    Height = 20
    Hint = '在线充值'
    URL = 'https://example.com/pay'
    URLKind = ukPayPage
  end
  object Home: TuURLButton
    Left = 260
    Top = 200
    Width = 60
    Height = 20
    URLKind = ukHomePage
  end
  object Switch: TLoginExchange
    Left = 10
    Top = 250
    Check = True
  end
  object Phone: TuPhoneBtn
    Left = 300
    Top = 40
    Width = 80
    Height = 24
  end
  object Current: TuCurProgressBar
    Left = 10
    Top = 280
    Width = 180
    Height = 8
  end
  object Overall: TuAllProgressBar
    Left = 200
    Top = 280
    Width = 180
    Height = 8
  end
  object Status: TuInfLable
    Left = 10
    Top = 160
    Width = 140
    Height = 16
  end
end
)";

struct Window {
    explicit Window(const ui::FormObject& tree) : display(32), splash(nullptr, "Ostra") {
        form = new ui::TMainForm(&splash, &display);
        form->CompositorRunning = [] { return false; };
        form->LoadFromSkinTree(tree, QString());
        QCoreApplication::processEvents();
    }
    test::FixedDisplay display;
    ui::TSplashForm_Login_OstraVx splash;
    ui::TMainForm* form;
};

QAccessibleInterface* Accessible(QObject* o) {
    return QAccessible::queryAccessibleInterface(o);
}

QString Name(QObject* o) {
    QAccessibleInterface* a = Accessible(o);
    return a ? a->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

// Every control of `window` a player reaches with the keyboard, with what a reader says of it.
void ExpectEveryFocusableControlNamed(QWidget& window) {
    int checked = 0;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(&window) || w->focusProxy())
            continue;
        // The inner parts of composite controls (a list's viewport) are read with it.
        bool inner = false;
        for (QWidget* p = w->parentWidget(); p && p != &window; p = p->parentWidget())
            inner = inner || p->inherits("QWebEngineView");  // the page describes itself
        if (inner || qobject_cast<QAbstractItemView*>(w->parentWidget()) ||
            w->inherits("QComboBoxPrivateContainer"))
            continue;
        QAccessibleInterface* a = Accessible(w);
        ASSERT_TRUE(a) << w->metaObject()->className();
        EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty())
            << window.windowTitle().toStdString() << ": " << w->metaObject()->className() << " "
            << w->objectName().toStdString();
        EXPECT_NE(a->role(), QAccessible::Client) << w->metaObject()->className();
        ++checked;
    }
    EXPECT_GT(checked, 0) << window.windowTitle().toStdString();
}

}  // namespace

TEST(Accessibility, EveryControlHasANameAndARole) {
    Window w(test::SkinTree(kSkin));
    ui::TMainForm& form = *w.form;
    const struct {
        const char* control;
        QAccessible::Role role;
        const char* name;
    } cases[] = {
        {"Tree", QAccessible::Tree, "服务器列表"},
        {"Servers", QAccessible::ComboBox, "服务器"},
        {"Resolution", QAccessible::ComboBox, "分辨率"},
        {"Account", QAccessible::EditableText, "账号"},
        {"Password", QAccessible::EditableText, "密码"},
        {"Start", QAccessible::Button, "开始游戏"},
        {"Close", QAccessible::Button, "关闭"},
        {"Minimize", QAccessible::Button, "最小化"},
        {"Config", QAccessible::Button, "Settings"},  // the caption, without its "&"
        {"Pay", QAccessible::Button, "在线充值"},     // the hint
        {"Home", QAccessible::Button, "官方网站"},    // the kind of address
        {"Switch", QAccessible::CheckBox, "密码登录"},
        {"Phone", QAccessible::Button, "获取验证码"},
        {"Current", QAccessible::ProgressBar, "当前文件进度"},
        {"Overall", QAccessible::ProgressBar, "总进度"},
    };
    for (const auto& c : cases) {
        QWidget* control = form.findChild<QWidget*>(QString::fromLatin1(c.control));
        ASSERT_TRUE(control) << c.control;
        QAccessibleInterface* a = Accessible(control);
        ASSERT_TRUE(a) << c.control;
        EXPECT_EQ(a->role(), c.role) << c.control;
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(c.name)) << c.control;
    }
    ExpectEveryFocusableControlNamed(form);
    // The window itself is read by the launcher's title.
    EXPECT_EQ(Name(&form), "Ostra");

    // A caption the launcher changes later is read as it is now.
    auto* start = form.findChild<QAbstractButton*>("Start");
    start->setText(QStringLiteral("登录中"));
    EXPECT_EQ(Name(start), "登录中");
}

TEST(Accessibility, ProgressBarsExposeTheirValue) {
    Window w(test::SkinTree(kSkin));
    auto* bar = w.form->findChild<ui::StyledProgressBar*>("Overall");
    bar->SetRange(0, 200);
    bar->SetPosition(50);
    QAccessibleInterface* a = Accessible(bar);
    QAccessibleValueInterface* value = a->valueInterface();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->currentValue().toInt(), 50);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 200);
    EXPECT_EQ(a->text(QAccessible::Value), "25%");
}

TEST(Accessibility, TheLoginSwitchIsACheckBoxWithItsState) {
    Window w(test::SkinTree(kSkin));
    auto* sw = w.form->findChild<ui::TLoginExchange*>("Switch");
    QAccessibleInterface* a = Accessible(sw);
    ASSERT_EQ(a->role(), QAccessible::CheckBox);
    EXPECT_TRUE(a->state().checkable);
    EXPECT_TRUE(a->state().checked);
    // Toggled as a reader toggles it: the switch and what is read follow.
    ASSERT_TRUE(a->actionInterface());
    a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(sw->Check());
    EXPECT_FALSE(a->state().checked);
}

TEST(Accessibility, TheDefaultSkinIsReadable) {
    const std::optional<ui::FormObject> tree = ui::BuiltInSkinTree();
    ASSERT_TRUE(tree);
    Window w(*tree);
    ExpectEveryFocusableControlNamed(*w.form);
}

using AccessibleDialogs = test::FormWindowsTest;

TEST_F(AccessibleDialogs, DialogsAreNamedByTheirTitlesAndTheirControlsByTheirLabels) {
    const QList<QWidget*> dialogs{setting_, host_->FRMChangePWD, host_->frmGetBackPwd,
                                  host_->FrmNewAccount, host_->FrmPhoneRegAccount};
    const QStringList titles{"游戏设置", "修改密码", "找回密码", "注册新帐号", "手机账号注册"};
    for (qsizetype i = 0; i < dialogs.size(); ++i) {
        QWidget* d = dialogs[i];
        QAccessibleInterface* a = Accessible(d);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->role(), QAccessible::Dialog) << titles[i].toStdString();
        EXPECT_EQ(a->text(QAccessible::Name), titles[i]);
        ExpectEveryFocusableControlNamed(*d);
    }
}

TEST(Accessibility, MessageBoxesAreTitledExactlyAndRead) {
    QWidget parent;
    parent.setWindowTitle(QStringLiteral("Ostra"));
    ui::QtPrompt prompt(&parent);
    QString title, text;
    QAccessible::Role role = QAccessible::NoRole;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_TRUE(box);
        title = box->windowTitle();
        role = Accessible(box)->role();
        for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) text += Name(b) + u';';
        static_cast<QMessageBox*>(box)->accept();
    });
    prompt.MessageBox(QStringLiteral("提示"), QStringLiteral("请先选择游戏区！"),
                      view::PromptIcon::Error, view::PromptButtons::Ok);
    EXPECT_EQ(title, "提示");
    EXPECT_TRUE(role == QAccessible::Dialog || role == QAccessible::AlertMessage) << int(role);
    EXPECT_EQ(text, "确定;");
}
