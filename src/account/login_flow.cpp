#include "account/login_flow.h"

#include <QJsonArray>

#include "platform/trace.h"

namespace ostra::account {

using view::ViewButton;

namespace {

// Marks a request or a reply in progress for as long as the scope lasts.
class BusyScope {
  public:
    explicit BusyScope(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~BusyScope() { flag_ = was_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    bool& flag_;
    bool was_;
};

QString Member(const QJsonObject& object, const char* name) {
    return JsonText(object.value(QLatin1String(name)));
}

int IsReal(const QJsonObject& data) {
    // Some services answer the flag as a JSON boolean: true is a verified player like 1.
    const QJsonValue flag = data.value(QLatin1String("is_real"));
    if (flag.isBool())
        return flag.toBool() ? 1 : 0;
    return Member(data, "is_real").toInt();
}

void Call(const std::function<void(bool)>& hook, bool on) {
    if (hook)
        hook(on);
}

}  // namespace

TLoginFlow::TLoginFlow(state::TLauncherState& state, view::IPrompt& prompt,
                       view::ILauncherView& view, platform::IClock& clock, TAccountService& service,
                       TLoginHooks hooks)
    : state_(state),
      prompt_(prompt),
      view_(&view),
      clock_(clock),
      service_(service),
      hooks_(std::move(hooks)),
      requests_(state) {}

void TLoginFlow::StartGameLogin() {
    auto& login = state_.login;
    const QString account = view_->AccountText();
    const QString password = view_->PasswordText();
    login.g_sLoginAccount = account;
    login.g_sLoginPassword = password;
    if (account.isEmpty())
        ShowAccountError(prompt_, QStringLiteral("用户名不能为空！"));
    else if (password.isEmpty())
        ShowAccountError(prompt_, QStringLiteral("密码不能为空！"));
    else
        LoginParam(account, password);
}

void TLoginFlow::LoginParam(const QString& Account, const QString& Password) {
    BusyScope busy(busy_);
    state_.login.g_sAccount = Account;
    const TAccountRequest request = requests_.Login(Account, Password);
    state_.login.g_sLoginPassword = Password;
    QString data;
    if (service_.Send(request, data))
        LoginParamReturn(Account, data);
}

void TLoginFlow::TakeLoginIdentity(const QJsonObject& data) {
    auto& login = state_.login;
    login.g_sUserId = Member(data, "user_id");
    login.g_sOriginalUserId = Member(data, "original_user_id");
    login.g_sExtUid = login.g_sUserId;
    login.g_sToken = Member(data, "token");
    login.g_sExtToken = login.g_sToken;
}

void TLoginFlow::EnterGame(const QJsonValue& extValue) {
    // Without ext the player is logged in but nothing starts; the next start click launches.
    if (!extValue.isObject())
        return;
    const QJsonObject ext = extValue.toObject();
    auto& login = state_.login;
    login.g_sUid = Member(ext, "uid");
    const QString username = Member(ext, "username");
    if (!username.isEmpty())
        login.g_sAccount = username;
    login.g_sSmallId = Member(ext, "small_id");
    // A reply without a user id leaves nobody logged in: starting again would send the same
    // login once more, and again for every such reply.
    if (login.g_sUserId.isEmpty()) {
        platform::Trace(QStringLiteral("login reply without a user id; the game is not started"));
        ShowAccountError(prompt_, QStringLiteral("获取令牌错误！"));
        return;
    }
    if (hooks_.startGame)
        hooks_.startGame();
}

void TLoginFlow::ShowRealNameForm() {
    // Timers keep firing while the form is open; one form at a time.
    if (realNameOpen_)
        return;
    BusyScope open(realNameOpen_);
    if (hooks_.showRealNameForm)
        hooks_.showRealNameForm();
    // The form logs the player out when it goes; a form that could not be shown must not
    // leave a login that skipped the verification either.
    state_.login.g_sUserId.clear();
    state_.login.g_sSmallId.clear();
}

void TLoginFlow::LoginParamReturn(const QString& Account, const QString& st) {
    BusyScope busy(busy_);
    auto& login = state_.login;
    const QJsonObject data = DataObject(st);
    login.g_sAccount = Account;
    const int isReal = IsReal(data);
    const QString realUrl = Member(data, "real_url");
    TakeLoginIdentity(data);
    login.g_sUserToken = Member(data, "user_token");
    const QJsonValue ext = data.value(u"ext");
    login.g_sLoginCredential = Member(data, "login_credential");
    if (!login.g_sLoginCredential.isEmpty())
        login.g_sCredentialAccount = Account;

    if (isReal != 0)
        return EnterGame(ext);

    if (ext.isObject()) {
        const QJsonObject e = ext.toObject();
        const QJsonArray small = e.value(u"small_list").toArray();
        if (!small.isEmpty()) {
            const QJsonObject first = small.first().toObject();
            login.g_sSmallId = Member(first, "small_id");
            login.g_sSmallUserName = Member(first, "username");
        }
        const QString username = Member(e, "username");
        if (!username.isEmpty())
            login.g_sAccount = username;
    }
    if (!realUrl.isEmpty()) {
        const view::PromptAnswer answer = prompt_.MessageBox(
            QStringLiteral("实名认证提示"),
            QStringLiteral("检测账户未实名认证，确认跳转到网站进行实名认证？\r\n") + realUrl,
            view::PromptIcon::Question, view::PromptButtons::OkCancel);
        if (answer == view::PromptAnswer::Ok && hooks_.openUrl)
            hooks_.openUrl(realUrl);
        login.g_sUserId.clear();
        login.g_sSmallId.clear();
        return;
    }
    ShowRealNameForm();
}

void TLoginFlow::SetLoginPasswd() {
    if (view_->HasLoginExchange())
        state_.login.g_boLoginByPassword = view_->LoginExchangeChecked();
    if (view_->HasButton(ViewButton::Phone))
        view_->SetButtonVisible(ViewButton::Phone, !state_.login.g_boLoginByPassword);
}

void TLoginFlow::PhoneLbMouseDown() {
    PhoneCodeParam(kPhoneCodeLogin, view_->AccountText());
}

bool TLoginFlow::PhoneCodeParam(int nType, const QString& PhoneNumber) {
    QString text;
    if (!service_.Send(requests_.PhoneCode(nType, PhoneNumber), text))
        return false;
    const QJsonObject data = DataObject(text);
    auto& login = state_.login;
    if (nType == kPhoneCodeLogin && data.contains(u"code_type"))
        login.g_sCodeType = Member(data, "code_type");
    login.g_sSessionId = Member(data, "sessionid");
    login.g_sPhoneToken = Member(data, "token");
    if (nType == kPhoneCodeLogin && view_->HasButton(ViewButton::Phone)) {
        view_->SetButtonEnabled(ViewButton::Phone, false);
        view_->SetButtonCaption(ViewButton::Phone, QStringLiteral("60"));
        PhoneTickCount = clock_.TickMs() + kPhoneCountdownMs;
        Call(hooks_.setPhoneTimer, true);
    }
    return true;
}

void TLoginFlow::PhoneCountdownTimer() {
    // The clock's ticks are 64-bit and never wrap, so the countdown needs no modular care.
    const qint64 now = clock_.TickMs();
    const bool hasButton = view_->HasButton(ViewButton::Phone);
    if (hasButton) {
        const qint64 seconds = qMax<qint64>(0, PhoneTickCount - now) / 1000;
        view_->SetButtonCaption(ViewButton::Phone,
                                QString::number(seconds) + QStringLiteral("秒后"));
    }
    if (now > PhoneTickCount) {
        Call(hooks_.setPhoneTimer, false);
        if (hasButton) {
            view_->SetButtonEnabled(ViewButton::Phone, true);
            view_->SetButtonCaption(ViewButton::Phone, view_->ButtonHint(ViewButton::Phone));
        }
    }
}

void TLoginFlow::LoginQueryQQandWXUrl(int nType) {
    QString text;
    if (!service_.Send(requests_.ThirdLoginUrl(nType), text))
        return;
    const QJsonObject data = DataObject(text);
    state_.login.g_sQueryKey = Member(data, "query_key");
    const QString url = Member(data, "third_login_url");
    if (state_.login.g_sQueryKey.isEmpty() || url.isEmpty())
        return;
    Call(hooks_.setQueryTimer, true);
    QueryTickCount = clock_.TickMs();
    if (hooks_.openUrl)
        hooks_.openUrl(url);
}

void TLoginFlow::QrQueryTimer() {
    if (clock_.TickMs() - QueryTickCount > kQrPollingMs - 1) {
        Call(hooks_.setQueryTimer, false);
        return;
    }
    // A tick that comes while another request is under way, or while a login or a result is
    // being handled (a box or the real-name form is open), waits for the next one.
    if (busy_ || realNameOpen_ || service_.InRequest())
        return;
    LoginQueryQQandWXQuery();
}

void TLoginFlow::LoginQueryQQandWXQuery() {
    if (busy_ || realNameOpen_)
        return;
    BusyScope busy(busy_);
    QString text;
    // Replies for a code not scanned yet are refusals without a title: silent, poll again.
    if (!service_.Send(requests_.ThirdLoginResult(state_.login.g_sQueryKey), text))
        return;
    // The result is in: no more polls for this key.
    Call(hooks_.setQueryTimer, false);
    const QJsonObject data = DataObject(text);
    TakeLoginIdentity(data);
    if (IsReal(data) != 0)
        return EnterGame(data.value(u"ext"));
    ShowRealNameForm();
}

}  // namespace ostra::account
