// The login flows of the main window: the login half of the start button, password and
// phone-code login with the code button's countdown, the QR login with its polling, and the
// handling of the login reply up to the game start or the real-name check. What belongs to the
// controller (its timers, the game start, the real-name form, the browser) is reached through
// hooks.
#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

#include "account/account_requests.h"
#include "account/account_service.h"
#include "view/launcher_view.h"
#include "view/prompt.h"
#include "platform/clock.h"
#include "state/launcher_state.h"

namespace ostra::account {

struct TLoginHooks {
    std::function<void()> startGame;              // the start again, now logged in
    std::function<void()> showRealNameForm;       // modal: returns when the form is closed
    std::function<void(const QString&)> openUrl;  // the controller's browser launch
    std::function<void(bool)> setPhoneTimer;      // the countdown timer on or off
    std::function<void(bool)> setQueryTimer;      // the QR polling timer on or off
};

inline constexpr qint64 kPhoneCountdownMs = 60000;
inline constexpr qint64 kQrPollingMs = 60000;

class TLoginFlow {
  public:
    TLoginFlow(state::TLauncherState& state, view::IPrompt& prompt, view::ILauncherView& view,
               platform::IClock& clock, TAccountService& service, TLoginHooks hooks);

    // The main window hands itself over after the flow is made.
    void SetView(view::ILauncherView& view) { view_ = &view; }

    // The start button while nobody is logged in: takes the edits and logs in.
    void StartGameLogin();
    void LoginParam(const QString& Account, const QString& Password);
    void LoginParamReturn(const QString& Account, const QString& st);

    void SetLoginPasswd();
    void PhoneLbMouseDown();
    // nType 5: the main window's login code; 1: a registration code.
    bool PhoneCodeParam(int nType, const QString& PhoneNumber);
    void PhoneCountdownTimer();

    // nType 1: WeChat, 2: QQ.
    void LoginQueryQQandWXUrl(int nType);
    void QrQueryTimer();
    void LoginQueryQQandWXQuery();

    // A login request or reply is being handled (the real-name form may be open meanwhile).
    bool Busy() const { return busy_; }

    qint64 PhoneTickCount = 0;  // when the code countdown ends
    qint64 QueryTickCount = 0;  // when the QR polling started

  private:
    void TakeLoginIdentity(const QJsonObject& data);
    void EnterGame(const QJsonValue& ext);
    void ShowRealNameForm();

    state::TLauncherState& state_;
    view::IPrompt& prompt_;
    view::ILauncherView* view_;
    platform::IClock& clock_;
    TAccountService& service_;
    TLoginHooks hooks_;
    TAccountRequests requests_;
    bool busy_ = false;
    bool realNameOpen_ = false;
};

}  // namespace ostra::account
