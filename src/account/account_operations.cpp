/*
 * Turns form input into account-service calls. Each operation builds its signed request through
 * the requests catalogue and sends it through the service, which already shows any failure box. It
 * then reports whether the service answered with data. Only phone registration reads the answer,
 * copying who was registered into the login state.
 */
#include "account/account_operations.h"

#include "platform/trace.h"

namespace ostra::account {

TAccountOperations::TAccountOperations(state::TLauncherState& state, view::IPrompt& prompt,
                                       TAccountService& service)
    : state_(state), prompt_(prompt), service_(service), requests_(state) {}

bool TAccountOperations::PhoneRegAccountParam(const QString& sId, const QString& sCode,
                                              const QString& sUserName, const QString& sPasswd2,
                                              const QString& truename, const QString& id_card) {
    QString text;
    if (!service_.Send(requests_.PhoneRegister(sId, sCode, sUserName, sPasswd2, truename, id_card),
                       text))
        return false;
    // DataObject yields an empty object for text that is not a JSON object, so such data ends here
    // as a missing ext.
    const QJsonValue extValue = DataObject(text).value(u"ext");
    // Without ext the service did not say who was registered: the form stays open, silently.
    if (!extValue.isObject())
        return false;
    const QJsonObject ext = extValue.toObject();
    auto& login = state_.login;
    // uid and small_id are overwritten even when absent, since JsonText gives empty text then. An
    // empty or missing username keeps the account already held. A numeric uid of 12345 is stored
    // as "12345".
    login.g_sUid = JsonText(ext.value(u"uid"));
    const QString username = JsonText(ext.value(u"username"));
    if (!username.isEmpty())
        login.g_sAccount = username;
    login.g_sSmallId = JsonText(ext.value(u"small_id"));
    prompt_.MessageBox(QStringLiteral("账号注册"), QStringLiteral("注册成功。"),
                       view::PromptIcon::Information, view::PromptButtons::Ok);
    return true;
}

bool TAccountOperations::ChangePasswdParam(const QString& sAccount, const QString& sPasswd1,
                                           const QString& sPasswd2, const QString& sCode) {
    QString text;
    // The answer's data is dropped: true only means the service replied with success and data.
    return service_.Send(requests_.ChangePassword(sAccount, sPasswd1, sPasswd2, sCode), text);
}

bool TAccountOperations::RealNameParam(const QString& CardName, const QString& CardId) {
    QString text;
    return service_.Send(requests_.RealName(CardName, CardId), text);
}

void TAccountOperations::SendGetBackPassWord(const QString& ID, const QString&, const QString&,
                                             const QString&, const QString&, const QString&,
                                             const QString&) {
    platform::Trace(
        QStringLiteral("password recovery asked for account \"%1\"; the account service has no "
                       "recovery operation, nothing sent")
            .arg(ID));
}

}  // namespace ostra::account
