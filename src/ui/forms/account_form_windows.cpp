/*
 * Routes the main window's view requests to the account forms. Closing a form and enabling its
 * submit go to the form models, chosen by ViewForm; sizing and showing go to the windows, chosen
 * by AccountForm. The four long-lived windows are held through QPointer and read as null once
 * destroyed. The real-name window is built on the stack from its model each time it is shown.
 */
#include "ui/forms/account_form_windows.h"

namespace ostra::ui {

using view::AccountForm;
using view::ViewForm;

namespace {

// Runs `act` on the model of the form the game link names.
void OnForm(account::TAccountForms& forms, ViewForm form, const auto& act) {
    // A ViewForm outside these three cases runs nothing.
    switch (form) {
        case ViewForm::NewAccount:
            return act(forms.NewAccount());
        case ViewForm::ChangePassword:
            return act(forms.ChangePassword());
        case ViewForm::GetBackPassword:
            return act(forms.GetBackPassword());
    }
}

}  // namespace

void TAccountFormWindows::CloseForm(ViewForm form) {
    OnForm(forms_, form, [](auto& model) { model.Close(); });
}

void TAccountFormWindows::EnableFormSubmit(ViewForm form) {
    OnForm(forms_, form, [](auto& model) { model.EnableOK(); });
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
            // The real-name form has no lasting window, so FormSize and ShowForm handle it on
            // their own.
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
