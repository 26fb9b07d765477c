// The account forms' windows behind the main window's view: the four that live as long as the
// program, made by the application in its start order, and the real-name window, made each time
// its form is shown. Closing a form or enabling its submit button goes through the form's model,
// which tells its window.
#pragma once

#include <QPointer>

#include "account/account_forms.h"
#include "ui/account_form_host.h"
#include "ui/forms/password_windows.h"
#include "ui/forms/registration_windows.h"

namespace ostra::ui {

class TAccountFormWindows : public IAccountFormHost {
  public:
    // `owner` becomes the real-name window's parent.
    TAccountFormWindows(account::TAccountForms& forms, QWidget* owner)
        : forms_(forms), owner_(owner) {}

    QPointer<TFrmNewAccount> FrmNewAccount;
    QPointer<TFrmPhoneRegAccount> FrmPhoneRegAccount;
    QPointer<TFRMChangePWD> FRMChangePWD;
    QPointer<TfrmGetBackPwd> frmGetBackPwd;

    void CloseForm(view::ViewForm form) override;
    void EnableFormSubmit(view::ViewForm form) override;
    QSize FormSize(view::AccountForm form) const override;
    void ShowForm(view::AccountForm form, const QPoint& topLeft) override;

  private:
    TFormWindow* Window(view::AccountForm form) const;

    account::TAccountForms& forms_;
    QPointer<QWidget> owner_;
};

}  // namespace ostra::ui
