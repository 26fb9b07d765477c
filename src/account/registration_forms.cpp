/*
 * Runs the two registration forms. The account form checks its input, then reads the reply itself
 * through Exchange so that each reply kind gets its own box. On success it keeps the new identity
 * in the login state but leaves the player logged out. The phone form asks for a code through the
 * login flow's PhoneCodeParam with the register type, which does not start the main window's
 * countdown. It then runs its own one-second Timer1 countdown on the send button and submits
 * through the account operations.
 */
#include "account/registration_forms.h"

#include "account/text_checks.h"

namespace ostra::account {
namespace {

const QString kCheckTitle = QStringLiteral("提示信息");
constexpr int kMinAccountLength = 4;
constexpr int kMinPasswordLength = 4;
constexpr int kMinPhoneLength = 11;
// Matches the "60" caption the send button shows when the countdown starts.
constexpr qint64 kCodeCountdownMs = 60000;

}  // namespace

TNewAccountForm::TNewAccountForm(state::TLauncherState& state, view::IPrompt& prompt,
                                 TAccountService& service)
    : TFormModel(prompt), state_(state), service_(service), requests_(state) {}

bool TNewAccountForm::CheckInput() {
    if (Trimmed(edID).isEmpty())
        return Refuse(kCheckTitle, QStringLiteral("账号必须输入！"), QStringLiteral("edID"));
    // A TrimmedLength of 3 is refused and 4 passes.
    if (TrimmedLength(edID) < kMinAccountLength)
        return Refuse(kCheckTitle, QStringLiteral("账号长度必须大于4位！"), QStringLiteral("edID"));
    if (Trimmed(edPwd).isEmpty())
        return Refuse(kCheckTitle, QStringLiteral("密码不可为空！"), QStringLiteral("edPwd"));
    if (TrimmedLength(edPwd) < kMinPasswordLength)
        return Refuse(kCheckTitle, QStringLiteral("密码长度必须大于4位！"),
                      QStringLiteral("edPwd"));
    // The passwords are compared as typed; a mismatch sends the focus to the first password edit.
    if (edPwd != edPwd1)
        return Refuse(kCheckTitle, QStringLiteral("两次密码输入不一致！"), QStringLiteral("edPwd"));
    return true;
}

void TNewAccountForm::RegisterAccount() {
    if (!CheckInput())
        return;
    // This check comes after the input checks and uses the error box, so it sets the focus itself.
    if (HasChineseChars(edID)) {
        ShowAccountError(prompt_, QStringLiteral("账号不支持中文."));
        Focus(QStringLiteral("edID"));
        return;
    }
    // The texts go as typed: blanks around the name only escape the length check.
    const TAccountReply reply =
        service_.Exchange(requests_.AccountRegister(edID, edPwd, edName, EditNo, edQ1, edA1));
    // Every reply kind is handled. Only Success goes on; an empty reply ends silently and leaves
    // the form open with its fields.
    switch (reply.kind) {
        case TReplyKind::Empty:
            return;
        case TReplyKind::NotJson:
            return ShowAccountError(prompt_, QStringLiteral("连接服务器失败."));
        case TReplyKind::Exists:
            return ShowAccountError(prompt_, QStringLiteral("注册失败，") + reply.msg);
        case TReplyKind::Refused:
            return ShowAccountError(prompt_, reply.msg);
        case TReplyKind::SuccessWithoutData:
            return ShowAccountError(prompt_, QStringLiteral("获取令牌错误！"));
        case TReplyKind::TransferFailed:
            return ShowAccountError(prompt_, QStringLiteral("注册失败, 原因:") + reply.failureText);
        case TReplyKind::Success:
            break;
    }
    auto& login = state_.login;
    const QJsonObject data = DataObject(reply.data);
    // The typed account is kept unless the reply's ext carries a non-empty username, which
    // replaces it.
    login.g_sAccount = edID;
    login.g_sUserId = JsonText(data.value(u"user_id"));
    login.g_sToken = JsonText(data.value(u"token"));
    const QJsonValue ext = data.value(u"ext");
    if (ext.isObject()) {
        login.g_sUid = JsonText(ext.toObject().value(u"uid"));
        const QString username = JsonText(ext.toObject().value(u"username"));
        if (!username.isEmpty())
            login.g_sAccount = username;
    }
    Inform(QStringLiteral("提示"), QStringLiteral("注册成功。"));
    // Registered, not logged in: the player logs in from the main window.
    login.g_sUserId.clear();
    Close();
}

void TNewAccountForm::Close() {
    EmptyAndHide({&edID, &edPwd, &edPwd1, &edName, &edQ1, &edA1},
                 {&sbOKEnabled, &BtnCancelEnabled});
}

TPhoneRegAccountForm::TPhoneRegAccountForm(view::IPrompt& prompt, platform::IClock& clock,
                                           TLoginFlow& login, TAccountOperations& operations)
    : TFormModel(prompt), clock_(clock), login_(login), operations_(operations) {
    // The initial caption is kept so that the end of the countdown can put it back.
    SendRegPhoneBtnHint = SendRegPhoneBtnCaption;
    Timer1.setInterval(1000);
    // The timer is the connection's context, so the connection ends together with the member
    // timer.
    QObject::connect(&Timer1, &QTimer::timeout, &Timer1, [this] { Timer1Timer(); });
}

void TPhoneRegAccountForm::SendRegPhoneBtnClick() {
    // A failed code request leaves the button enabled and the timer stopped.
    if (!login_.PhoneCodeParam(kPhoneCodeRegister, edID))
        return;
    Timer1.start();
    SendRegPhoneBtnEnabled = false;
    SendRegPhoneBtnCaption = QStringLiteral("60");
    FPhoneRegTickCount = clock_.TickMs() + kCodeCountdownMs;
    Changed();
}

void TPhoneRegAccountForm::Timer1Timer() {
    const qint64 now = clock_.TickMs();
    // Whole seconds left, rounded down: 59400 ms left shows "59秒后". Past the deadline the clamp
    // shows 0.
    SendRegPhoneBtnCaption =
        QString::number(qMax<qint64>(0, FPhoneRegTickCount - now) / 1000) + QStringLiteral("秒后");
    // At or after the deadline the button is enabled again, regains its hint caption, and the
    // timer stops.
    if (now >= FPhoneRegTickCount) {
        SendRegPhoneBtnEnabled = true;
        SendRegPhoneBtnCaption = SendRegPhoneBtnHint;
        Timer1.stop();
    }
    Changed();
}

bool TPhoneRegAccountForm::CheckInput() {
    if (Trimmed(edID).isEmpty())
        return Refuse(kCheckTitle, QStringLiteral("手机号必须输入！"), QStringLiteral("edID"));
    // A 10-character number is refused and 11 passes.
    if (TrimmedLength(edID) < kMinPhoneLength)
        return Refuse(kCheckTitle, QStringLiteral("手机号长度必须大于11位！"),
                      QStringLiteral("edID"));
    if (Trimmed(edPwd).isEmpty())
        return Refuse(kCheckTitle, QStringLiteral("密码不可为空！"), QStringLiteral("edPwd"));
    return true;
}

void TPhoneRegAccountForm::sbOKClick() {
    if (!CheckInput())
        return;
    // The digit check runs only after the length checks have passed.
    if (HasNonDigit(edID)) {
        ShowAccountError(prompt_, QStringLiteral("手机号必须是数字."));
        Focus(QStringLiteral("edID"));
        return;
    }
    // Passes empty texts for three of the parameters. The form closes only when the operation
    // succeeds; otherwise its fields stay as typed.
    if (operations_.PhoneRegAccountParam(edID, edPwd, QString(), EditPasswd, QString(), QString()))
        Close();
}

}  // namespace ostra::account
