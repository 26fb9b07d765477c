/*
 * Builds each account-service request from fixed parameter names, the configuration record, the
 * launcher state and the caller's arguments. Every operation hands Make two lists: outer lines and
 * extension lines. Make appends the device block and any trailing lines to the extension, encodes
 * it as Base64 JSON into one ext line and signs the whole outer list. Values go in unencoded;
 * percent-encoding happens only when the body is formed.
 */
#include "account/account_requests.h"

namespace ostra::account {
namespace {

// Joins name and value unencoded. An empty value still yields "name=", so every line is sent even
// when the state holds nothing for it.
QString P(const char* name, const QString& value) {
    return QLatin1String(name) + u'=' + value;
}

}  // namespace

TAccountRequests::TAccountRequests(const state::TLauncherState& state, QString secret)
    : state_(state), secret_(std::move(secret)) {}

// Read at each call, so a changed resolution or device setting reaches the next request. The last
// three values are fixed in the code.
QStringList TAccountRequests::DeviceBlock() const {
    const auto& c = state_.g_ConfigRecord;
    const auto& s = state_.settings;
    return {P("sdk_app_id", c.sSdkAppId),
            P("sdk_app_key", c.sSdkAppKey),
            P("sdk_channel", c.sSdkChannel),
            P("width", QString::number(s.g_nResolutionWidth)),
            P("height", QString::number(s.g_nResolutionHeight)),
            P("os", state_.machine.g_sOSName),
            P("device_id", state_.machine.g_sDeviceId),
            QStringLiteral("model=pc"),
            QStringLiteral("sdk_ver=1.0.0"),
            QStringLiteral("app_ver=23.7.21.0")};
}

TAccountRequest TAccountRequests::Make(const char* path, const QString& failureTitle,
                                       QStringList outer, QStringList ext,
                                       const QStringList& afterDeviceBlock) const {
    // The order is caller lines, then the device block, then afterDeviceBlock. The JSON keeps this
    // order, so Login's event is always the extension's last member.
    ext << DeviceBlock() << afterDeviceBlock;
    // The ext line joins the outer lines before signing, so the extension is signed in its Base64
    // form. SignParams then sorts the list and appends sign, so the caller's outer order does not
    // decide the posted order.
    outer << QStringLiteral("ext=") + Base64Utf8(ParamsToJson(ext));
    return {QLatin1String(path), failureTitle, ext, SignParams(outer, secret_)};
}

TAccountRequest TAccountRequests::Login(const QString& Account, const QString& Password) const {
    const auto& c = state_.g_ConfigRecord;
    const auto& login = state_.login;
    QStringList ext = {
        P("game_id", c.sGameId), P("server_id", QString::number(state_.selection.g_nServerId)),
        P("agent_id", c.sAgentId), P("place_id", c.sPlaceId), P("promote_id", c.sPromoteId)};
    // The phone token is added only when one is held; without it the member is omitted entirely.
    if (!login.g_sPhoneToken.isEmpty())
        ext << P("token", login.g_sPhoneToken);
    // The event follows the login-mode flag alone, whichever fields the caller filled.
    const QString event =
        login.g_boLoginByPassword ? QStringLiteral("password") : QStringLiteral("phone");
    return Make(kPathLogin, QStringLiteral("登录失败"),
                {P("username", Account), P("password", Password), P("code_type", login.g_sCodeType),
                 P("platform", c.sPlatform), P("cpgameid", c.sCpGameId), P("subject", c.sSubject),
                 P("yx_extend", login.g_sYxExtend)},
                ext, {P("event", event)});
}

// The game fields that Login puts in its extension go in the outer list here, and the extension
// holds only the device block.
TAccountRequest TAccountRequests::ThirdLoginUrl(int nType) const {
    const auto& c = state_.g_ConfigRecord;
    QStringList outer = {P("platform", c.sPlatform),
                         P("cpgameid", c.sCpGameId),
                         P("subject", c.sSubject),
                         P("game_id", c.sGameId),
                         P("agent_id", c.sAgentId),
                         P("place_id", c.sPlaceId),
                         P("promote_id", c.sPromoteId),
                         P("server_id", QString::number(state_.selection.g_nServerId))};
    if (nType == kThirdLoginWeiXin)
        outer << QStringLiteral("third_login_type=weixin");
    else if (nType == kThirdLoginQQ)
        outer << QStringLiteral("third_login_type=qq");
    outer << P("yx_extend", state_.login.g_sYxExtend);
    // An empty failure title makes the service drop a refusal without a box.
    return Make(kPathThirdLoginUrl, QString(), outer, {});
}

TAccountRequest TAccountRequests::ThirdLoginResult(const QString& queryKey) const {
    const auto& c = state_.g_ConfigRecord;
    return Make(kPathThirdLoginResult, QString(),
                {P("agent_id", c.sAgentId), P("cpgameid", c.sCpGameId), P("game_id", c.sGameId),
                 P("platform", c.sPlatform), P("query_key", queryKey),
                 P("server_id", QString::number(state_.selection.g_nServerId)),
                 P("subject", c.sSubject), P("yx_extend", state_.login.g_sYxExtend)},
                {});
}

TAccountRequest TAccountRequests::PhoneCode(int nType, const QString& PhoneNumber) const {
    const auto& c = state_.g_ConfigRecord;
    // nType travels twice, as type and as code_type; kPhoneCodeRegister sends 1 in both.
    return Make(kPathPhoneCode, QStringLiteral("手机验证码"),
                {P("cpgameid", c.sCpGameId), P("game_id", c.sGameId), P("platform", c.sPlatform),
                 P("subject", c.sSubject), P("yx_extend", state_.login.g_sYxExtend)},
                {P("type", QString::number(nType)), P("code_type", QString::number(nType)),
                 P("phone", PhoneNumber)});
}

TAccountRequest TAccountRequests::PhoneRegister(const QString& sId, const QString& sCode,
                                                const QString& sUserName, const QString& sPasswd2,
                                                const QString& truename,
                                                const QString& id_card) const {
    const auto& c = state_.g_ConfigRecord;
    const auto& login = state_.login;
    QStringList ext = {P("game_id", c.sGameId),
                       P("server_id", QString::number(state_.selection.g_nServerId)),
                       P("agent_id", c.sAgentId),
                       P("truename", truename),
                       P("id_card", id_card),
                       P("place_id", c.sPlaceId),
                       P("promote_id", c.sPromoteId),
                       P("sessionid", login.g_sSessionId)};
    if (!login.g_sPhoneToken.isEmpty())
        ext << P("token", login.g_sPhoneToken);
    // Both registrations post to the same path. This one ends its own extension lines with type=2,
    // AccountRegister with type=1, right before the device block.
    ext << QStringLiteral("type=2");
    return Make(kPathReg, QStringLiteral("手机注册账号失败"),
                {P("username", sUserName), P("phone", sId), P("password", sCode),
                 P("reg_pwd", sPasswd2), P("platform", c.sPlatform), P("cpgameid", c.sCpGameId),
                 P("subject", c.sSubject), P("yx_extend", login.g_sYxExtend)},
                ext);
}

TAccountRequest TAccountRequests::AccountRegister(const QString& username, const QString& password,
                                                  const QString& truename, const QString& id_card,
                                                  const QString& question,
                                                  const QString& answer) const {
    const auto& c = state_.g_ConfigRecord;
    // The service knows the application id of this form under its own spelling, sdkAppid.
    return Make(
        kPathReg, QStringLiteral("注册失败"),
        {P("username", username), P("password", password), QStringLiteral("agreement=1"),
         P("sdkAppid", c.sSdkAppId), P("platform", c.sPlatform), P("cpgameid", c.sCpGameId),
         P("subject", c.sSubject), P("yx_extend", state_.login.g_sYxExtend)},
        {P("game_id", c.sGameId), P("server_id", QString::number(state_.selection.g_nServerId)),
         P("agent_id", c.sAgentId), P("truename", truename), P("id_card", id_card),
         P("question", question), P("answer", answer), P("place_id", c.sPlaceId),
         P("promote_id", c.sPromoteId), QStringLiteral("type=1")});
}

TAccountRequest TAccountRequests::ChangePassword(const QString& sAccount, const QString& sPasswd1,
                                                 const QString& sPasswd2,
                                                 const QString& sCode) const {
    const auto& c = state_.g_ConfigRecord;
    // The account travels outside the extension and the passwords inside it, so only the Base64
    // ext line carries them in the posted body.
    return Make(kPathEditUser, QStringLiteral("用户修改密码"),
                {P("username", sAccount), P("platform", c.sPlatform), P("cpgameid", c.sCpGameId),
                 P("subject", c.sSubject), P("yx_extend", state_.login.g_sYxExtend)},
                {P("code", sCode), P("password", sPasswd1), P("repassword", sPasswd2)});
}

TAccountRequest TAccountRequests::RealName(const QString& CardName, const QString& CardId) const {
    const auto& c = state_.g_ConfigRecord;
    const auto& login = state_.login;
    // Every value is read from the state at call time. Nothing here checks that the login fields
    // are filled, so empty ones go out as empty members.
    const auto& machine = state_.machine;
    // The user travels as userid; the name is encoded once here and once more in the body, and
    // the signature covers this first encoding.
    return Make(
        kPathBindName, QStringLiteral("实名认证"),
        {P("userid", login.g_sExtUid), P("small_id", login.g_sSmallId), P("game_id", c.sGameId),
         P("truename", UrlEncode(CardName)), P("id_card", CardId), P("platform", c.sPlatform),
         P("cpgameid", c.sCpGameId), P("subject", c.sSubject), P("yx_extend", login.g_sYxExtend)},
        {P("device_name", machine.g_sDeviceName), P("equipment_num", machine.g_sEquipmentNum),
         P("token", login.g_sToken), P("sessionid", login.g_sSessionId), P("place_id", c.sPlaceId),
         P("promote_id", c.sPromoteId), P("game_name", c.sAppName),
         P("username", login.g_sAccount)});
}

}  // namespace ostra::account
