// The models of the password change form, the password recovery form and the real-name
// verification form. The first two live as long as the program; the real-name form exists only
// while it is shown, and its end logs the player out.
#pragma once

#include <QString>

#include "account/account_operations.h"
#include "account/form_model.h"
#include "state/launcher_state.h"

namespace ostra::account {

// The modal password forms: a submit button "提交" (btnOK) that a refused request leaves
// disabled until the form is closed or the game server enables it, and "取消" (BitBtn2).
class TSubmitForm : public TFormModel {
  public:
    bool btnOKEnabled = true;
    bool BitBtn2Enabled = true;

    virtual bool CheckInput() = 0;
    virtual void btnOKClick() = 0;
    void BitBtn2Click() { Close(); }
    // Closing empties the edits and enables both buttons.
    virtual void Close() = 0;
    void EnableOK() { Enable(btnOKEnabled); }

  protected:
    TSubmitForm(view::IPrompt& prompt, TAccountOperations& operations)
        : TFormModel(prompt), operations_(operations) {}
    virtual ~TSubmitForm() = default;

    TAccountOperations& operations_;
};

class TChangePasswordForm : public TSubmitForm {
  public:
    TChangePasswordForm(view::IPrompt& prompt, TAccountOperations& operations)
        : TSubmitForm(prompt, operations) {}

    QString edtID, edtOld, edtNew, edtNew1;

    bool CheckInput() override;
    void btnOKClick() override;
    void Close() override;
};

class TGetBackPasswordForm : public TSubmitForm {
  public:
    TGetBackPasswordForm(view::IPrompt& prompt, TAccountOperations& operations)
        : TSubmitForm(prompt, operations) {}

    QString edtID, edBtd, edQ1, edA1, edQ2, edA2, edPwd;

    bool CheckInput() override;
    // Hands the texts to the recovery operation, which sends nothing.
    void btnOKClick() override;
    void Close() override;
};

class TRealNameForm : public TFormModel {
  public:
    TRealNameForm(state::TLauncherState& state, view::IPrompt& prompt,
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
