/*
 * Gives the launcher's own control classes their accessible descriptions. Describe is the factory
 * the accessibility framework asks for each object: it wraps login switches, picture buttons and
 * progress bars in the three interface classes below. Those classes compute their name on every
 * read through ReadName, so a caption that changes is spoken as it is now. Other skin controls get
 * a fixed name once from NameControlsForAccessibility, taken from the skin hint or from the kind
 * table in AccessibleKindName.
 */
#include "ui/accessible_controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QWidget>

#include "ui/controls/action_buttons.h"
#include "ui/controls/image_button.h"
#include "ui/controls/progress_bars.h"
#include "ui/skin/skin_control.h"

namespace ostra::ui {
namespace {

// A caption as read aloud: without the "&" that marks a keyboard shortcut.
QString Spoken(QString text) {
    // "&&" is a literal ampersand: it is parked as 0x01 while the single shortcut marks are
    // removed, then restored, so "Save && E&xit" becomes "Save & Exit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    // simplified() trims the ends and collapses inner runs of whitespace to one blank.
    return text.simplified();
}

// Caption, else hint, else kind: what the player sees on the control comes first.
QString ReadName(QWidget* w, const QString& caption) {
    // An accessible name set explicitly on the widget wins over every derived one.
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    if (const QString c = Spoken(caption); !c.isEmpty())
        return c;
    // AsSkinControl gives null for widgets that are not skin controls, so the hint step is skipped
    // for them.
    if (SkinControl* control = AsSkinControl(w); control && !control->Hint.trimmed().isEmpty())
        return control->Hint.simplified();
    if (!w->toolTip().trimmed().isEmpty())
        return w->toolTip().simplified();
    // Empty for classes missing from the kind table, in which case the control is read without a
    // name.
    return AccessibleKindName(*w);
}

// The picture buttons: push buttons named as above.
class PictureButtonAccessible : public QAccessibleWidget {
  public:
    explicit PictureButtonAccessible(QAbstractButton* b)
        : QAccessibleWidget(b, QAccessible::Button) {
        // Registers clicked(bool) with the framework as the signal through which this button
        // controls others.
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return ReadName(button(), button()->text());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Pressed follows isDown(), so it is set only while the button is held.
        s.pressed = button()->isDown();
        return s;
    }
    QStringList actionNames() const override {
        // A disabled button offers no action; doAction checks the enabled state again because it
        // may change between listing and acting.
        return button()->isEnabled() ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && button()->isEnabled())
            button()->click();
    }
};

// The login switch: a check box whose state is whether the password login is on.
class LoginSwitchAccessible : public QAccessibleWidget {
  public:
    explicit LoginSwitchAccessible(TCheckImageButton* b)
        : QAccessibleWidget(b, QAccessible::CheckBox) {}
    TCheckImageButton* button() const { return static_cast<TCheckImageButton*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return ReadName(button(), button()->text());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        // The switch reports its own Check() state instead of QAbstractButton's checked flag.
        s.checked = button()->Check();
        return s;
    }
    QStringList actionNames() const override {
        return button()->isEnabled() ? QStringList{toggleAction()} : QStringList();
    }
    void doAction(const QString& name) override {
        // Press is accepted as well as toggle, though only toggle is listed.
        if ((name == toggleAction() || name == pressAction()) && button()->isEnabled())
            button()->click();
    }
};

// The progress bars: their position is the value a reader announces.
class ProgressAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit ProgressAccessible(StyledProgressBar* bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar) {}
    StyledProgressBar* bar() const { return static_cast<StyledProgressBar*>(widget()); }
    // Readers find the value interface only through this cast; every other interface type goes to
    // the base class.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return ReadName(bar(), QString());
        if (t == QAccessible::Value) {
            // With minimum 0, maximum 200 and position 50 the value read is "25%"; a span of zero
            // or less gives an empty value instead of a division.
            const int span = bar()->Maximum() - bar()->Minimum();
            return span > 0 ? QStringLiteral("%1%").arg(
                                  qRound(100.0 * (bar()->Position() - bar()->Minimum()) / span))
                            : QString();
        }
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return bar()->Position(); }
    // The player cannot move a progress bar, so a value sent by an assistive tool is ignored.
    void setCurrentValue(const QVariant&) override {}  // shown, never set by the player
    QVariant maximumValue() const override { return bar()->Maximum(); }
    QVariant minimumValue() const override { return bar()->Minimum(); }
    QVariant minimumStepSize() const override { return 1; }
};

// Returning nullptr leaves the object to the framework's own descriptions; TCheckImageButton is
// tested first, so a login switch always gets the check-box role.
QAccessibleInterface* Describe(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto* b = qobject_cast<TCheckImageButton*>(object))
        return new LoginSwitchAccessible(b);
    if (auto* b = qobject_cast<TuImageButton*>(object))
        return new PictureButtonAccessible(b);
    if (auto* bar = qobject_cast<StyledProgressBar*>(object))
        return new ProgressAccessible(bar);
    return nullptr;
}

// ukCustom, and any value outside the enum, falls through to the generic page text after the
// switch.
QString UrlKindName(TuURLKind kind) {
    switch (kind) {
        case ukHomePage:
            return QStringLiteral("官方网站");
        case ukPayPage:
            return QStringLiteral("充值");
        case ukContactPage:
            return QStringLiteral("联系客服");
        case ukCustom:
            break;
    }
    return QStringLiteral("打开网页");
}

// Before any control exists: the toolkit keeps the first description it makes of a control,
// and it makes one as soon as a control reports a change, often while it is being built.
const bool kDescriptionsInstalled = (QAccessible::installFactory(&Describe), true);

}  // namespace

void InstallAccessibleControls() {
    // A function-local static, so the factory is installed at most once through this function
    // however many forms call it.
    static const bool installed = [] {
        QAccessible::installFactory(&Describe);
        return true;
    }();
    (void)installed;
}

QString AccessibleKindName(const QWidget& control) {
    if (auto* url = qobject_cast<const TuURLButton*>(&control))
        return UrlKindName(url->FURLKind);
    static const QHash<QByteArray, QString> kinds{
        {"TuTreeView", QStringLiteral("服务器列表")},
        {"TuServerCombobox", QStringLiteral("服务器")},
        {"TuResolutionCombobox", QStringLiteral("分辨率")},
        {"TuIDEdit", QStringLiteral("账号")},
        {"TuPWEdit", QStringLiteral("密码")},
        {"TuWebBrowser", QStringLiteral("公告")},
        {"TuStartBtton", QStringLiteral("开始游戏")},
        {"TuCloseButton", QStringLiteral("关闭")},
        {"TuMinimizeButton", QStringLiteral("最小化")},
        {"TuConfigButton", QStringLiteral("游戏设置")},
        {"TuRegisterButton", QStringLiteral("注册新帐号")},
        {"TuChangePassButton", QStringLiteral("修改密码")},
        {"TuGetBackPassButton", QStringLiteral("找回密码")},
        {"TuRepairButton", QStringLiteral("修复客户端")},
        {"TuPhoneRepairButton", QStringLiteral("手机账号注册")},
        {"TuResolutionButton", QStringLiteral("分辨率列表")},
        {"Tu360Btton", QStringLiteral("安全检测")},
        {"TuQQBtton", QStringLiteral("QQ登录")},
        {"TuWeiXinBtton", QStringLiteral("微信登录")},
        {"TuImageButton", QStringLiteral("按钮")},
        {"TLoginExchange", QStringLiteral("密码登录")},
        {"TuPhoneBtn", QStringLiteral("获取验证码")},
        {"TuCurProgressBar", QStringLiteral("当前文件进度")},
        {"TuAllProgressBar", QStringLiteral("总进度")},
    };
    // Looked up by the skin's class name; a class absent from the table gives an empty string.
    return kinds.value(SkinClassName(&control));
}

void NameControlsForAccessibility(QWidget& root) {
    InstallAccessibleControls();
    // findChildren walks all descendants, not only the direct children.
    for (QWidget* w : root.findChildren<QWidget*>()) {
        // Only skin controls without a name are touched, so a second call keeps every name the
        // first one set.
        if (!AsSkinControl(w) || !w->accessibleName().isEmpty())
            continue;
        // Buttons and bars are named as they are read (Describe); the others keep a name.
        if (qobject_cast<QAbstractButton*>(w) && !qobject_cast<TuImageButton*>(w) &&
            !qobject_cast<TCheckImageButton*>(w)) {
            // A standard push button reads its caption; without one it needs its kind.
            if (!Spoken(static_cast<QAbstractButton*>(w)->text()).isEmpty() ||
                !w->toolTip().isEmpty())
                continue;
        } else if (qobject_cast<TuImageButton*>(w) || qobject_cast<TCheckImageButton*>(w) ||
                   qobject_cast<StyledProgressBar*>(w)) {
            // These three are named on each read by their interface classes, and a fixed name here
            // would hide later caption changes.
            continue;
        }
        // The skin's hint says best what this control is for; else its kind.
        const QString kind = AccessibleKindName(*w);
        const QString hint = AsSkinControl(w)->Hint.simplified();
        // A control whose class has no kind stays unnamed even when it has a hint; a TuIDEdit with
        // an empty hint gets its kind text.
        if (!kind.isEmpty())
            w->setAccessibleName(hint.isEmpty() ? kind : hint);
    }
}

}  // namespace ostra::ui
