// The account forms' models and the operations that show them centred on the main window. The
// windows (ui/) bind to the models found here; the view shows the window of each form.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>

#include "account/account_operations.h"
#include "account/login_flow.h"
#include "account/password_forms.h"
#include "account/registration_forms.h"
#include "view/launcher_view.h"

namespace ostra::account {

// The form's top-left corner: main left + (main width - form width) div 2, likewise for the top.
QPoint CentredOn(const QRect& main, const QSize& form);
// The real-name form's: main left + main width div 2 - form width div 2, likewise for the top.
QPoint CentredByHalves(const QRect& main, const QSize& form);

class TAccountForms {
  public:
    TAccountForms(state::TLauncherState& state, view::IPrompt& prompt, view::ILauncherView& view,
                  platform::IClock& clock, TAccountService& service, TLoginFlow& login,
                  TAccountOperations& operations);

    void SetView(view::ILauncherView& view) { view_ = &view; }

    TNewAccountForm& NewAccount() { return newAccount_; }
    TPhoneRegAccountForm& PhoneRegAccount() { return phoneReg_; }
    TChangePasswordForm& ChangePassword() { return changePassword_; }
    TGetBackPasswordForm& GetBackPassword() { return getBackPassword_; }
    // The real-name form while it is shown; null otherwise.
    TRealNameForm* RealName() { return realName_.get(); }

    void ShowNewAccount(const catalogue::TServerInfo* serverInfo);
    void ShowPhoneRegAccount();
    // Modal: returns when the form is closed.
    void ShowChangePassword();
    void ShowGetBackPassword();
    // Makes the real-name form, shows it modally and frees it, which logs the player out. One
    // at a time: a second call while it is open does nothing.
    void ShowRealNameForm();

  private:
    // Shows the form centred by `place`; false when the window has no such form.
    bool Show(view::AccountForm form, TFormModel& model,
              QPoint (*place)(const QRect&, const QSize&) = &CentredOn);

    state::TLauncherState& state_;
    view::IPrompt& prompt_;
    view::ILauncherView* view_;
    TAccountOperations& operations_;
    TNewAccountForm newAccount_;
    TPhoneRegAccountForm phoneReg_;
    TChangePasswordForm changePassword_;
    TGetBackPasswordForm getBackPassword_;
    std::unique_ptr<TRealNameForm> realName_;
};

}  // namespace ostra::account
