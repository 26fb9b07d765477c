/*
 * Implements the click of each action button. Most clicks hand one IuApplication call to Call,
 * which finds the controller from the button and logs any exception instead of letting it leave
 * the click. Buttons that start long work go through CallDisabled instead: it disables the button
 * for the call and restores the button and its focus from a guard's destructor. The minimize and
 * close buttons can act without a controller.
 */
#include "ui/controls/action_buttons.h"

#include <QApplication>
#include <QPointer>

#include <exception>

#include "platform/trace.h"
#include "platform/wait_loop.h"
#include "ui/controls/forms.h"

namespace ostra::ui {

namespace {

// Calls `op` on the form's controller interface, if there is one. Errors stop at the click
// that raised them.
template <typename Op>
void Call(QWidget* button, Op op) {
    // Without a controller on the button's form, every Call does nothing.
    view::IuApplication* app = ApplicationOf(button);
    if (!app)
        return;
    try {
        op(*app);
    } catch (const std::exception& e) {
        platform::Trace(QStringLiteral("click of %1 failed: %2")
                            .arg(button->objectName(), QString::fromUtf8(e.what())));
    } catch (...) {
        platform::Trace(QStringLiteral("click of %1 failed").arg(button->objectName()));
    }
}

// The button stays disabled for the call and is enabled again in every case; a keyboard
// player who pressed it finds the focus back on it.
template <typename Op>
void CallDisabled(QWidget* button, Op op) {
    const bool focused = button->hasFocus();
    // The button cannot be clicked again while op runs, so the work is not started twice.
    button->setEnabled(false);
    struct Enable {
        // QPointer becomes null if the call destroyed the button, and the destructor then does
        // nothing.
        QPointer<QWidget> b;
        bool focused;
        ~Enable() {
            if (!b)
                return;
            b->setEnabled(true);
            // Focus comes back only if the button had it, is still visible and its window is
            // active, so it is not taken from another window.
            if (focused && b->isVisible() && b->window()->isActiveWindow())
                b->setFocus(Qt::OtherFocusReason);
        }
    } enable{button, focused};
    Call(button, op);
}

}  // namespace

bool TuURLButton::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    if (name == "URL") {
        auto t = TextValue(value);
        if (!t)
            return false;
        FURL = *t;
        return true;
    }
    if (name == "URLKind") {
        // A kind's position in this list is its enum value, so "ukPayPage" gives 2; unknown idents
        // are rejected and FURLKind keeps its value.
        static const QList<QByteArray> kinds{"ukCustom", "ukHomePage", "ukPayPage",
                                             "ukContactPage"};
        auto id = IdentValue(value);
        if (!id || !kinds.contains(*id))
            return false;
        FURLKind = TuURLKind(kinds.indexOf(*id));
        return true;
    }
    // Any other name goes to the base class, so URL buttons accept every picture-button property
    // too.
    return TuImageButton::ApplySkinProperty(name, value);
}

void TuURLButton::Click() {
    // The URL is copied before the call, so the page opened is the one set at the moment of the
    // click.
    const QString url = FURL;
    CallDisabled(this, [&](view::IuApplication& a) { a.OpenURL(url); });
}

void TuStartBtton::Click() {
    CallDisabled(this, [](view::IuApplication& a) { a.StartGame(); });
}

void TuQQBtton::Click() {
    // Both login buttons use the same controller call and differ only in the number passed: 2
    // here, 1 for TuWeiXinBtton.
    CallDisabled(this, [](view::IuApplication& a) { a.LoginQueryQQandWXUrl(2); });
}

void TuWeiXinBtton::Click() {
    CallDisabled(this, [](view::IuApplication& a) { a.LoginQueryQQandWXUrl(1); });
}

void Tu360Btton::Click() {
    CallDisabled(this, [](view::IuApplication& a) { a.Start360(); });
}

TuCloseButton::TuCloseButton(QWidget* parent) : TuImageButton(parent) {
    platform::LetInputThroughDuringWaits(this);
}

void TuCloseButton::Click() {
    // With a controller, closing the client is the controller's job; the form itself is left alone
    // here.
    if (ApplicationOf(this)) {
        Call(this, [](view::IuApplication& a) { a.CloseClient(); });
        return;
    }
    // No controller: the button still closes the form it is on.
    if (qobject_cast<TuCustomForm*>(window()))
        window()->close();
}

void TuMinimizeButton::Click() {
    // Every visible top-level window is minimized, including forms shown beside the main window,
    // not only the button's own.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->showMinimized();
}

void TuConfigButton::Click() {
    Call(this, [](view::IuApplication& a) { a.ShowGameSetting(); });
}
void TuRegisterButton::Click() {
    Call(this, [](view::IuApplication& a) { a.ShowNewAccount(); });
}
void TuChangePassButton::Click() {
    Call(this, [](view::IuApplication& a) { a.ShowChangePassword(); });
}
void TuGetBackPassButton::Click() {
    Call(this, [](view::IuApplication& a) { a.ShowGetBackPassword(); });
}
void TuRepairButton::Click() {
    Call(this, [](view::IuApplication& a) { a.RepairClient(); });
}
void TuPhoneRepairButton::Click() {
    Call(this, [](view::IuApplication& a) { a.ShowPhoneRegAccount(); });
}
void TuResolutionButton::Click() {
    Call(this, [](view::IuApplication& a) { a.ToggleResolutionList(); });
}

void TLoginExchange::Click() {
    // The switch flips before the call, so SetLoginPasswd sees the new state; without a controller
    // the switch still flips.
    SetCheck(!Check());
    Call(this, [](view::IuApplication& a) { a.SetLoginPasswd(); });
}

}  // namespace ostra::ui
