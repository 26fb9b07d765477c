// The interface through which the main window's buttons reach the controller, in slot order.
#pragma once

#include <QString>

namespace ostra::view {

class IuApplication {
  public:
    virtual ~IuApplication() = default;
    virtual void StartGame() = 0;                      // start button
    virtual void CloseClient() = 0;                    // close button
    virtual void ShowNewAccount() = 0;                 // register button
    virtual void ShowChangePassword() = 0;             // change-password button
    virtual void ShowGetBackPassword() = 0;            // recover-password button
    virtual void OpenURL(const QString& address) = 0;  // link buttons
    virtual void ShowGameSetting() = 0;                // configuration button
    virtual void RepairClient() = 0;                   // repair button
    virtual void ToggleResolutionList() = 0;           // resolution button
    virtual void ShowPhoneRegAccount() = 0;            // phone-registration button
    virtual void SetLoginPasswd() = 0;                 // login switch
    virtual void LoginQueryQQandWXUrl(int kind) = 0;   // QQ (2) and WeChat (1) buttons
    virtual void Start360() = 0;                       // security-kit button
};

}  // namespace ostra::view
