// The catalogue of account-service requests: for each operation its path, its failure title,
// its outer parameters and its extension, built from the configuration record and the state,
// and signed. Building a request only reads; nothing is sent here.
#pragma once

#include <QString>
#include <QStringList>

#include <array>

#include "account/account_params.h"
#include "state/launcher_state.h"

namespace ostra::account {

// Every operation path of the service, in its order; the launcher posts to seven of them.
inline constexpr std::array<const char*, 12> kAccountPaths = {"/v1/reg",
                                                              "/v1/login",
                                                              "/v1/recharge",
                                                              "/v1/login_verify",
                                                              "/v1/get_third_login_type",
                                                              "/v1/get_third_login_url",
                                                              "/v1/get_third_login_result",
                                                              "/v1/sec_login",
                                                              "/v1/phone_code",
                                                              "/v1/add_small",
                                                              "/v1/bind_name",
                                                              "/v1/edit_user"};

inline constexpr char kPathReg[] = "/v1/reg";
inline constexpr char kPathLogin[] = "/v1/login";
inline constexpr char kPathThirdLoginUrl[] = "/v1/get_third_login_url";
inline constexpr char kPathThirdLoginResult[] = "/v1/get_third_login_result";
inline constexpr char kPathPhoneCode[] = "/v1/phone_code";
inline constexpr char kPathBindName[] = "/v1/bind_name";
inline constexpr char kPathEditUser[] = "/v1/edit_user";

// The phone-code kinds: a registration code and the main window's login code.
inline constexpr int kPhoneCodeRegister = 1;
inline constexpr int kPhoneCodeLogin = 5;
// The QR login kinds.
inline constexpr int kThirdLoginWeiXin = 1;
inline constexpr int kThirdLoginQQ = 2;

struct TAccountRequest {
    QString path;
    QString failureTitle;  // the box title of a refused request; empty shows nothing
    QStringList ext;       // the extension's lines before encoding, device block included
    QStringList params;    // the signed outer lines as posted, "sign" last
};

class TAccountRequests {
  public:
    explicit TAccountRequests(const state::TLauncherState& state, QString secret = AccountSecret());

    // sdk_app_id, sdk_app_key, sdk_channel, width, height, os, device_id, model, sdk_ver,
    // app_ver: the end of every extension.
    QStringList DeviceBlock() const;

    TAccountRequest Login(const QString& Account, const QString& Password) const;
    // nType 1 asks for WeChat, 2 for QQ; any other kind sends no login type.
    TAccountRequest ThirdLoginUrl(int nType) const;
    TAccountRequest ThirdLoginResult(const QString& queryKey) const;
    TAccountRequest PhoneCode(int nType, const QString& PhoneNumber) const;
    // The text-message code travels as password, the chosen password as reg_pwd.
    TAccountRequest PhoneRegister(const QString& sId, const QString& sCode,
                                  const QString& sUserName, const QString& sPasswd2,
                                  const QString& truename, const QString& id_card) const;
    TAccountRequest AccountRegister(const QString& username, const QString& password,
                                    const QString& truename, const QString& id_card,
                                    const QString& question, const QString& answer) const;
    // The old password travels as code.
    TAccountRequest ChangePassword(const QString& sAccount, const QString& sPasswd1,
                                   const QString& sPasswd2, const QString& sCode) const;
    TAccountRequest RealName(const QString& CardName, const QString& CardId) const;

  private:
    TAccountRequest Make(const char* path, const QString& failureTitle, QStringList outer,
                         QStringList ext, const QStringList& afterDeviceBlock = {}) const;

    const state::TLauncherState& state_;
    QString secret_;
};

}  // namespace ostra::account
