// The models of the password change form, the password recovery form and the real-name
// verification form. The first two live as long as the program; the real-name form exists only
// while it is shown, and its end logs the player out.
#pragma once

#include <QString>

#include "account/account_operations.h"
#include "account/form_model.h"
#include "state/launcher_state.h"

namespace ostra::account {

class TChangePasswordForm : public TFormModel {
  public:
    TChangePasswordForm(core::IPrompt& prompt, TAccountOperations& operations);

    QString edtID, edtOld, edtNew, edtNew1;
    bool btnOKEnabled = true;
    bool BitBtn2Enabled = true;

    bool CheckInput();
    // "提交": a refused change leaves the button disabled until the form is closed.
    void btnOKClick();
    void BitBtn2Click() { Close(); }
    // Closing empties the four edits and enables both buttons.
    void Close();
    // The game server may re-enable the submit button.
    void EnableOK();

  private:
    TAccountOperations& operations_;
};

class TGetBackPasswordForm : public TFormModel {
  public:
    TGetBackPasswordForm(core::IPrompt& prompt, TAccountOperations& operations);

    QString edtID, edBtd, edQ1, edA1, edQ2, edA2, edPwd;
    bool btnOKEnabled = true;
    bool BitBtn2Enabled = true;

    bool CheckInput();
    void btnOKClick();
    void BitBtn2Click() { Close(); }
    // Closing empties the seven edits and enables both buttons.
    void Close();
    void EnableOK();

  private:
    TAccountOperations& operations_;
};

class TRealNameForm : public TFormModel {
  public:
    TRealNameForm(state::TLauncherState& state, core::IPrompt& prompt,
                  TAccountOperations& operations);
    // The player is logged out whatever happened on the form, and logs in again.
    ~TRealNameForm();
    TRealNameForm(const TRealNameForm&) = delete;
    TRealNameForm& operator=(const TRealNameForm&) = delete;

    QString EditCardId, editCardName;

    // "确认": the two fields go unchecked; on success the form closes, then says so.
    void Button1Click();
    void Button2Click() { Close(); }
    void Close() { Hide(); }

  private:
    state::TLauncherState& state_;
    TAccountOperations& operations_;
};

}  // namespace ostra::account
