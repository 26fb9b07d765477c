/*
 * Places and shows the account forms over the main window. Each Show* call prepares its model. The
 * shared Show then asks the current view for the form's size, tells the model it is shown and
 * hands the view a top-left corner, which a placement function derives from the main window's
 * geometry. Only the real-name form is created per call; it is freed once Show returns.
 */
#include "account/account_forms.h"

namespace ostra::account {

using view::AccountForm;

// Example with main left 0, main width 100 and form width 51: (100 - 51) / 2 = 24, where
// CentredByHalves gives 50 - 25 = 25.
QPoint CentredOn(const QRect& main, const QSize& form) {
    // Integer division truncates towards zero, as the placement always has.
    return {main.left() + (main.width() - form.width()) / 2,
            main.top() + (main.height() - form.height()) / 2};
}

QPoint CentredByHalves(const QRect& main, const QSize& form) {
    return {main.left() + main.width() / 2 - form.width() / 2,
            main.top() + main.height() / 2 - form.height() / 2};
}

TAccountForms::TAccountForms(state::TLauncherState& state, view::IPrompt& prompt,
                             view::ILauncherView& view, platform::IClock& clock,
                             TAccountService& service, TLoginFlow& login,
                             TAccountOperations& operations)
    : state_(state),
      prompt_(prompt),
      view_(&view),
      operations_(operations),
      newAccount_(state, prompt, service),
      phoneReg_(prompt, clock, login, operations),
      changePassword_(prompt, operations),
      getBackPassword_(prompt, operations) {}

bool TAccountForms::Show(AccountForm form, TFormModel& model,
                         QPoint (*place)(const QRect&, const QSize&)) {
    const QSize size = view_->AccountFormSize(form);
    if (size.isEmpty())
        return false;
    // The model hears of the showing before the view shows the window. An empty size (zero or
    // negative width or height) skips both.
    model.Shown();
    view_->ShowAccountForm(form, place(view_->MainWindowGeometry(), size));
    return true;
}

void TAccountForms::ShowNewAccount(const catalogue::TServerInfo* serverInfo) {
    newAccount_.FServerInfo = serverInfo;
    newAccount_.EnableOK();
    newAccount_.BtnCancelEnabled = true;
    Show(AccountForm::NewAccount, newAccount_);
}

void TAccountForms::ShowPhoneRegAccount() {
    Show(AccountForm::PhoneRegAccount, phoneReg_);
}

void TAccountForms::ShowChangePassword() {
    Show(AccountForm::ChangePassword, changePassword_);
}

void TAccountForms::ShowGetBackPassword() {
    Show(AccountForm::GetBackPassword, getBackPassword_);
}

void TAccountForms::ShowRealNameForm() {
    if (realName_)
        return;
    realName_ = std::make_unique<TRealNameForm>(state_, prompt_, operations_);
    Show(AccountForm::RealName, *realName_, &CentredByHalves);
    // Reached once Show returns, also when Show returned false. Until then the non-null pointer is
    // what turns a nested call away.
    realName_.reset();
}

}  // namespace ostra::account
