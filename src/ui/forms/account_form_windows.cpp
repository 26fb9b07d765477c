#include "ui/forms/account_form_windows.h"

namespace ostra::ui {

using core::AccountForm;
using core::ViewForm;

void TAccountFormWindows::CloseForm(ViewForm form) {
    switch (form) {
        case ViewForm::NewAccount:
            return forms_.NewAccount().Close();
        case ViewForm::ChangePassword:
            return forms_.ChangePassword().Close();
        case ViewForm::GetBackPassword:
            return forms_.GetBackPassword().Close();
    }
}

void TAccountFormWindows::EnableFormSubmit(ViewForm form) {
    switch (form) {
        case ViewForm::NewAccount:
            return forms_.NewAccount().EnableOK();
        case ViewForm::ChangePassword:
            return forms_.ChangePassword().EnableOK();
        case ViewForm::GetBackPassword:
            return forms_.GetBackPassword().EnableOK();
    }
}

TFormWindow* TAccountFormWindows::Window(AccountForm form) const {
    switch (form) {
        case AccountForm::NewAccount:
            return FrmNewAccount;
        case AccountForm::PhoneRegAccount:
            return FrmPhoneRegAccount;
        case AccountForm::ChangePassword:
            return FRMChangePWD;
        case AccountForm::GetBackPassword:
            return frmGetBackPwd;
        case AccountForm::RealName:
            return nullptr;
    }
    return nullptr;
}

QSize TAccountFormWindows::FormSize(AccountForm form) const {
    if (form == AccountForm::RealName)
        return TFrmRealName::DesignSize();
    const TFormWindow* window = Window(form);
    return window ? window->FormSize() : QSize();
}

void TAccountFormWindows::ShowForm(AccountForm form, const QPoint& topLeft) {
    if (form != AccountForm::RealName) {
        if (TFormWindow* window = Window(form))
            window->ShowAt(topLeft);
        return;
    }
    // The real-name form exists only while it is shown; its window likewise.
    if (account::TRealNameForm* model = forms_.RealName()) {
        TFrmRealName window(*model, owner_);
        window.ShowAt(topLeft);
    }
}

}  // namespace ostra::ui
