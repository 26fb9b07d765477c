// The models of the two registration forms: an account with a name and password, and an
// account for a phone number with a code sent by text message. Both live as long as the program
// and keep their fields between showings; a registration never logs the player in.
#pragma once

#include <QString>
#include <QTimer>

#include "account/account_operations.h"
#include "account/account_requests.h"
#include "account/account_service.h"
#include "account/form_model.h"
#include "account/login_flow.h"
#include "platform/clock.h"
#include "state/launcher_state.h"

namespace ostra::catalogue {
class TServerInfo;
}

namespace ostra::account {

class TNewAccountForm : public TFormModel {
  public:
    TNewAccountForm(state::TLauncherState& state, view::IPrompt& prompt, TAccountService& service);

    QString edID, edPwd, edPwd1, edName, EditNo, edQ1, edA1;
    bool sbOKEnabled = true;
    bool BtnCancelEnabled = true;
    const catalogue::TServerInfo* FServerInfo = nullptr;

    bool CheckInput();
    // Checks, posts the registration and reports the reply in boxes of its own.
    void RegisterAccount();
    void sbOKClick() { RegisterAccount(); }
    void BtnCancelClick() { Close(); }
    // Closing empties the fields (all but the identity card) and enables both buttons.
    void Close();
    // The game server may re-enable the submit button.
    void EnableOK() { Enable(sbOKEnabled); }

  private:
    state::TLauncherState& state_;
    TAccountService& service_;
    TAccountRequests requests_;
};

class TPhoneRegAccountForm : public TFormModel {
  public:
    TPhoneRegAccountForm(view::IPrompt& prompt, platform::IClock& clock, TLoginFlow& login,
                         TAccountOperations& operations);

    QString edID, edPwd, EditPasswd;
    QString SendRegPhoneBtnCaption = QStringLiteral("发送");
    QString SendRegPhoneBtnHint;  // the button's own caption, to come back to
    bool SendRegPhoneBtnEnabled = true;
    QTimer Timer1;  // 1000 ms, the code countdown
    qint64 FPhoneRegTickCount = 0;

    // "发送": asks for a registration code and starts the 60-second countdown.
    void SendRegPhoneBtnClick();
    void Timer1Timer();
    bool CheckInput();
    void sbOKClick();
    void BtnCancelClick() { Close(); }
    void Close() { Hide(); }

  private:
    platform::IClock& clock_;
    TLoginFlow& login_;
    TAccountOperations& operations_;
};

}  // namespace ostra::account
