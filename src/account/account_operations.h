// The account operations the controller offers its forms: phone registration, password change,
// real-name verification and the password recovery hand-over.
#pragma once

#include <QString>

#include "account/account_requests.h"
#include "account/account_service.h"
#include "view/prompt.h"
#include "state/launcher_state.h"

namespace ostra::account {

class TAccountOperations {
  public:
    TAccountOperations(state::TLauncherState& state, view::IPrompt& prompt,
                       TAccountService& service);

    // Registers the phone number with the text-message code; true (after the success box) when
    // the service created the account and said who it is.
    bool PhoneRegAccountParam(const QString& sId, const QString& sCode, const QString& sUserName,
                              const QString& sPasswd2, const QString& truename,
                              const QString& id_card);
    // sPasswd1 and sPasswd2: the new password and its repetition; sCode: the old password.
    bool ChangePasswdParam(const QString& sAccount, const QString& sPasswd1,
                           const QString& sPasswd2, const QString& sCode);
    bool RealNameParam(const QString& CardName, const QString& CardId);
    // The service has no recovery operation: the request is noted in the trace (account only,
    // never the answers or the new password) and nothing is sent. The form's submit button
    // stays disabled until the game server's answer enables it or the form is closed.
    void SendGetBackPassWord(const QString& ID, const QString& NewPass, const QString& Q1,
                             const QString& A1, const QString& Q2, const QString& A2,
                             const QString& birthday);

  private:
    state::TLauncherState& state_;
    view::IPrompt& prompt_;
    TAccountService& service_;
    TAccountRequests requests_;
};

}  // namespace ostra::account
