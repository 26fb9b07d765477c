/*
 * Serves the account operations as form posts: Handle decodes the body into a Request, checks its
 * sign against the sorted parameter lines plus the secret, and Dispatch hands it to one operation
 * per path. Each operation replies with JSON holding "msg" and, on success, "data". Accounts,
 * pending phone codes and QR logins live in maps guarded by mutex_. Handle takes the lock once
 * around checking and dispatch, so the operations and the Find/Create helpers run locked and never
 * lock on their own. The control methods lock by themselves and are reached through the extra
 * routes Register binds; each request and each phone code sent ends in one log line through Write.
 */
#include "devserver/account_service_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <httplib.h>

#include <algorithm>

#include "appendix/sign_text.h"
#include "ostra/build_config.h"

namespace ostra::devserver {
namespace {

// The paths Register binds to Handle with POST; Dispatch compares against these same strings, and
// any path it does not name goes to EditUser.
constexpr const char* kPaths[] = {"/v1/reg",
                                  "/v1/login",
                                  "/v1/get_third_login_url",
                                  "/v1/get_third_login_result",
                                  "/v1/phone_code",
                                  "/v1/bind_name",
                                  "/v1/edit_user"};

// Every refusal in this file takes this form, with no "data" member.
QJsonObject Msg(const QString& msg) {
    return {{"msg", msg}};
}

// The success reply: the message plus the operation's payload under "data".
QJsonObject Ok(const QString& msg, const QJsonObject& data) {
    return {{"msg", msg}, {"data", data}};
}

// Gives 2*bytes lowercase hex characters from the system random source, so RandomHex(16) is 32
// characters; lowercase fits the [0-9a-f]+ pattern of the QR page route in Register.
QString RandomHex(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& c : raw) c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

// Decodes one form-encoded piece: '+' becomes a space before percent-decoding, so a literal plus
// must arrive as %2B; e.g. "a+b%2Bc" gives "a b+c". The resulting bytes are read as UTF-8.
QString FormDecode(QByteArray text) {
    text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

}  // namespace

// One request as the service reads it: the outer parameters in order, the sign, the extension.
struct AccountService::Request {
    // Kept in arrival order with repeats included; Handle sorts a copy of these for the sign
    // check.
    QStringList lines;  // "name=value", decoded, without the sign
    // When a name repeats the last value wins here, while lines still holds every occurrence for
    // the sign.
    std::map<QString, QString> params;
    QString sign;
    QJsonObject ext;
    bool extValid = false;

    // A missing parameter reads as an empty string, which the operations treat like an empty
    // value.
    QString Param(const char* name) const {
        auto it = params.find(QLatin1String(name));
        return it == params.end() ? QString() : it->second;
    }
    // A member of the decoded ext object; a missing member or a non-string value such as a JSON
    // number gives an empty string.
    QString Ext(const char* name) const { return ext.value(QLatin1String(name)).toString(); }
};

// The secret falls back to the build's account secret, and each entry of "accounts" becomes an
// account through Create, so ids are handed out in file order from 10001. A repeated username
// overwrites the earlier record but still uses up an id.
AccountService::AccountService(QJsonObject data) {
    secret_ = data.value(u"secret").toString(QString::fromLatin1(build::kAccountSecret));
    // Create applies these defaults, so they must be read before the accounts loop below.
    defaultIsReal_ = data.value(u"defaultIsReal").toInt(1);
    defaultRealUrl_ = data.value(u"defaultRealUrl").toString();
    for (const QJsonValue& v : data.value(u"accounts").toArray()) {
        const QJsonObject a = v.toObject();
        AccountRecord& account =
            Create(a.value(u"username").toString(), a.value(u"password").toString(),
                   a.value(u"phone").toString());
        // Per-account values override what Create just filled in; absent ones fall back to the
        // same defaults.
        account.isReal = a.value(u"is_real").toInt(defaultIsReal_);
        account.realUrl = a.value(u"real_url").toString(defaultRealUrl_);
    }
}

AccountService::~AccountService() = default;

// ThirdLoginUrl prefixes the QR URL with this under the same lock; with no base set the URL starts
// at "/qr/".
void AccountService::SetBase(const QString& base) {
    QMutexLocker lock(&mutex_);
    base_ = base;
}

// The sink runs inside Write with mutex_ held, so it must not call this service's locking methods,
// or the lock is taken twice.
void AccountService::SetLogSink(std::function<void(const QString&)> sink) {
    QMutexLocker lock(&mutex_);
    sink_ = std::move(sink);
}

// Callers must already hold mutex_: this appends to log_ and calls the sink without locking.
void AccountService::Write(const QString& line) {
    log_ << line;
    if (sink_)
        sink_(line);
}

// A code consumed by a registration or a phone login is erased, so it reads as empty afterwards.
QString AccountService::PhoneCode(const QString& phone) const {
    QMutexLocker lock(&mutex_);
    auto it = phoneCodes_.find(phone);
    return it == phoneCodes_.end() ? QString() : it->second.code;
}

// Fails when the key was never issued or the account is unknown; scanning again replaces the user,
// and a key already used accepts the scan while ThirdLoginResult keeps refusing it.
bool AccountService::MarkScanned(const QString& queryKey, const QString& username) {
    QMutexLocker lock(&mutex_);
    auto it = qrLogins_.find(queryKey);
    if (it == qrLogins_.end() || !Find(username))
        return false;
    it->second.username = username;
    Write(QStringLiteral("qr %1 scanned by %2").arg(queryKey, username));
    return true;
}

// An unknown username is ignored without any sign to the caller.
void AccountService::SetRealName(const QString& username, int isReal, const QString& realUrl) {
    QMutexLocker lock(&mutex_);
    if (AccountRecord* account = Find(username)) {
        account->isReal = isReal;
        account->realUrl = realUrl;
    }
}

// The record is returned by value, so later requests do not change what the caller holds.
std::optional<AccountRecord> AccountService::Account(const QString& username) const {
    QMutexLocker lock(&mutex_);
    auto it = accounts_.find(username);
    if (it == accounts_.end())
        return std::nullopt;
    return it->second;
}

QStringList AccountService::Log() const {
    QMutexLocker lock(&mutex_);
    return log_;
}

// Runs under mutex_ or in the constructor. Each call takes the next number: the first gives userId
// "10001", uid "u10001", smallId "s10001" and a fresh 32-character token. An existing username is
// overwritten in place; the returned reference stays valid because std::map never moves its nodes.
AccountRecord& AccountService::Create(const QString& username, const QString& password,
                                      const QString& phone) {
    const QString id = QString::number(nextUserId_++);
    AccountRecord& account = accounts_[username];
    // The order follows AccountRecord: truename and idCard start empty, then the current defaults.
    account = {username,
               password,
               phone,
               id,
               QStringLiteral("u") + id,
               QStringLiteral("s") + id,
               RandomHex(16),
               {},
               {},
               defaultIsReal_,
               defaultRealUrl_};
    return account;
}

// nullptr for an unknown name; the pointer refers into accounts_.
AccountRecord* AccountService::Find(const QString& username) {
    auto it = accounts_.find(username);
    return it == accounts_.end() ? nullptr : &it->second;
}

// A linear scan in username order; an empty phone never matches, so accounts created without a
// number are never found this way.
AccountRecord* AccountService::FindByPhone(const QString& phone) {
    for (auto& [name, account] : accounts_)
        if (!phone.isEmpty() && account.phone == phone)
            return &account;
    return nullptr;
}

// Linear scan; BindName uses it because it names the account by its numeric user id.
AccountRecord* AccountService::FindByUserId(const QString& userId) {
    for (auto& [name, account] : accounts_)
        if (account.userId == userId)
            return &account;
    return nullptr;
}

// Each login issues a new token, replacing the one BindName checks. With full set the reply also
// gets the small-id list, a one-off user_token and real_url; ThirdLoginResult passes false and
// gets neither. user_id and original_user_id carry the same value.
QJsonObject AccountService::LoginData(AccountRecord& account, bool full) {
    account.token = RandomHex(16);
    QJsonObject ext{
        {"uid", account.uid}, {"username", account.username}, {"small_id", account.smallId}};
    QJsonObject data{{"user_id", account.userId},
                     {"original_user_id", account.userId},
                     {"token", account.token},
                     {"is_real", account.isReal}};
    if (full) {
        ext.insert(u"small_list", QJsonArray{QJsonObject{{"small_id", account.smallId},
                                                         {"username", account.username}}});
        data.insert(u"user_token", RandomHex(16));
        data.insert(u"real_url", account.realUrl);
    }
    data.insert(u"ext", ext);
    return data;
}

// The type comes from ext: "1" is a username registration, "2" a phone registration proven by a
// type-1 code; any other value is refused.
QJsonObject AccountService::Registration(const Request& r) {
    const QString type = r.Ext("type");
    if (type == u"1") {
        const QString username = r.Param("username");
        // A name of only spaces counts as empty, but a non-empty name is stored untrimmed.
        if (username.trimmed().isEmpty() || r.Param("password").isEmpty())
            return Msg(QStringLiteral("账号和密码不能为空"));
        if (r.Param("agreement") != u"1")
            return Msg(QStringLiteral("请同意用户协议"));
        if (Find(username))
            return Msg(QStringLiteral("账号已存在"));
        // No phone is stored, so FindByPhone never returns this account.
        AccountRecord& account = Create(username, r.Param("password"), {});
        account.truename = r.Ext("truename");
        account.idCard = r.Ext("id_card");
        return Ok(QStringLiteral("注册成功"),
                  {{"user_id", account.userId},
                   {"token", account.token},
                   {"ext", QJsonObject{{"uid", account.uid}, {"username", account.username}}}});
    }
    if (type == u"2") {
        const QString phone = r.Param("phone");
        // The code must have been requested with type 1, match the value sent as password, and
        // come with the session id PhoneCodeRequest returned for it.
        auto code = phoneCodes_.find(phone);
        if (code == phoneCodes_.end() || code->second.type != u"1" ||
            code->second.code != r.Param("password") ||
            code->second.sessionId != r.Ext("sessionid"))
            return Msg(QStringLiteral("验证码错误"));
        if (FindByPhone(phone))
            return Msg(QStringLiteral("该手机号已存在"));
        if (r.Param("reg_pwd").isEmpty())
            return Msg(QStringLiteral("密码不能为空"));
        // Without a username the phone number becomes the username.
        const QString username = r.Param("username").isEmpty() ? phone : r.Param("username");
        if (Find(username))
            return Msg(QStringLiteral("账号已存在"));
        // The code is erased only after every check passed, so a refused attempt can try again
        // with the same code.
        phoneCodes_.erase(code);
        AccountRecord& account = Create(username, r.Param("reg_pwd"), phone);
        return Ok(QStringLiteral("注册成功"),
                  {{"user_id", account.userId},
                   {"token", account.token},
                   {"ext", QJsonObject{{"uid", account.uid},
                                       {"username", account.username},
                                       {"small_id", account.smallId}}}});
    }
    return Msg(QStringLiteral("注册类型无效"));
}

// With event "phone" in ext, username carries the phone number and password the code; otherwise
// this is a password login.
QJsonObject AccountService::Login(const Request& r) {
    const QString username = r.Param("username");
    if (r.Ext("event") == u"phone") {
        auto code = phoneCodes_.find(username);
        // The code must be a type-5 one, and token and code_type must echo what PhoneCodeRequest
        // returned for it.
        if (code == phoneCodes_.end() || code->second.type != u"5" ||
            code->second.code != r.Param("password") || code->second.token != r.Ext("token") ||
            code->second.codeType != r.Param("code_type"))
            return Msg(QStringLiteral("验证码错误"));
        phoneCodes_.erase(code);
        // A number that logs in for the first time gets an account of its own.
        AccountRecord* account = FindByPhone(username);
        // The new account has an empty password, which the password check below always refuses.
        if (!account)
            account = &Create(username, {}, username);
        return Ok(QStringLiteral("登录成功"), LoginData(*account, true));
    }
    AccountRecord* account = Find(username);
    if (!account)
        return Msg(QStringLiteral("账号不存在"));
    // An empty stored password never matches, even when an empty password is sent.
    if (account->password.isEmpty() || account->password != r.Param("password"))
        return Msg(QStringLiteral("密码错误"));
    return Ok(QStringLiteral("登录成功"), LoginData(*account, true));
}

// The number must be at least 11 ASCII digits; a 10-digit string or one with a '+' is refused.
QJsonObject AccountService::PhoneCodeRequest(const Request& r) {
    const QString phone = r.Ext("phone");
    const QString type = r.Ext("type");
    if (phone.size() < 11 ||
        std::any_of(phone.begin(), phone.end(), [](QChar c) { return c < u'0' || c > u'9'; }))
        return Msg(QStringLiteral("手机号无效"));
    if (type != u"1" && type != u"5")
        return Msg(QStringLiteral("验证码类型无效"));
    // Six digits, zero-padded: 4321 becomes "004321". A new request for the same number replaces
    // any earlier record, so only the last code works.
    PhoneCodeRecord record{QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6,
                                                    10, QLatin1Char('0')),
                           type, RandomHex(8), RandomHex(16),
                           type == u"5" ? QStringLiteral("sms_login") : QString()};
    phoneCodes_[phone] = record;
    // The code goes to the log in clear; PhoneCode reads the same record.
    Write(QStringLiteral("phone code %1: %2").arg(phone, record.code));
    QJsonObject data{{"sessionid", record.sessionId}, {"token", record.token}};
    if (!record.codeType.isEmpty())
        data.insert(u"code_type", record.codeType);
    return Ok(QStringLiteral("发送成功"), data);
}

// Issues a 24-character hex key and an empty QR record; the URL points at the page Register serves
// under /qr/.
QJsonObject AccountService::ThirdLoginUrl(const Request& r) {
    const QString kind = r.Param("third_login_type");
    if (kind != u"weixin" && kind != u"qq")
        return Msg(QStringLiteral("登录方式无效"));
    const QString key = RandomHex(12);
    // Keys are never removed, so qrLogins_ grows with every request.
    qrLogins_[key] = {};
    return Ok(QStringLiteral("获取成功"),
              QJsonObject{{"query_key", key},
                          {"third_login_url", QString(base_ + QStringLiteral("/qr/") + key)}});
}

// Until MarkScanned names a user the reply is a waiting message; after one successful result the
// key is marked used and later polls are refused.
QJsonObject AccountService::ThirdLoginResult(const Request& r) {
    auto it = qrLogins_.find(r.Param("query_key"));
    if (it == qrLogins_.end() || it->second.used)
        return Msg(QStringLiteral("二维码无效"));
    if (it->second.username.isEmpty())
        return Msg(QStringLiteral("等待扫码"));
    AccountRecord* account = Find(it->second.username);
    if (!account)
        return Msg(QStringLiteral("二维码无效"));
    it->second.used = true;
    return Ok(QStringLiteral("登录成功"), LoginData(*account, false));
}

// The token sent in ext must equal the one from the account's last login or registration.
QJsonObject AccountService::BindName(const Request& r) {
    AccountRecord* account = FindByUserId(r.Param("userid"));
    if (!account || account->token.isEmpty() || account->token != r.Ext("token"))
        return Msg(QStringLiteral("登录已失效，请重新登录"));
    // The name arrives encoded once more than the form encoding.
    const QString name = FormDecode(r.Param("truename").toUtf8());
    if (name.trimmed().isEmpty())
        return Msg(QStringLiteral("姓名不能为空"));
    if (r.Param("id_card").trimmed().isEmpty())
        return Msg(QStringLiteral("身份证号不能为空"));
    // Verifying clears realUrl and sets isReal to 1, whatever the data file or /control/real_name
    // set before.
    account->truename = name;
    account->idCard = r.Param("id_card");
    account->isReal = 1;
    account->realUrl.clear();
    return Ok(QStringLiteral("实名认证成功"), QJsonObject{{"userid", account->userId}});
}

// The old password travels in ext as "code" and the new one twice in ext; only username is an
// outer parameter.
QJsonObject AccountService::EditUser(const Request& r) {
    AccountRecord* account = Find(r.Param("username"));
    if (!account)
        return Msg(QStringLiteral("账号不存在"));
    // Accounts with an empty password, such as those made by a phone login, can never pass this
    // check.
    if (account->password.isEmpty() || account->password != r.Ext("code"))
        return Msg(QStringLiteral("旧密码错误"));
    if (r.Ext("password").isEmpty() || r.Ext("password") != r.Ext("repassword"))
        return Msg(QStringLiteral("两次密码不一致"));
    account->password = r.Ext("password");
    return Ok(QStringLiteral("修改密码成功"), QJsonObject{{"username", account->username}});
}

// Only kPaths are bound, so the fall-through case is /v1/edit_user.
QJsonObject AccountService::Dispatch(const QString& path, const Request& r) {
    if (path == u"/v1/reg")
        return Registration(r);
    if (path == u"/v1/login")
        return Login(r);
    if (path == u"/v1/phone_code")
        return PhoneCodeRequest(r);
    if (path == u"/v1/get_third_login_url")
        return ThirdLoginUrl(r);
    if (path == u"/v1/get_third_login_result")
        return ThirdLoginResult(r);
    if (path == u"/v1/bind_name")
        return BindName(r);
    return EditUser(r);
}

void AccountService::Handle(const QString& path, const httplib::Request& http,
                            httplib::Response& response) {
    Request r;
    // Splits on '&' and decodes name and value; a pair with no '=' gets an empty value, and empty
    // pieces as in "a=1&&b=2" are skipped.
    for (const QByteArray& pair : QByteArray::fromStdString(http.body).split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype at = pair.indexOf('=');
        const QString name = FormDecode(at < 0 ? pair : pair.left(at));
        const QString value = at < 0 ? QString() : FormDecode(pair.mid(at + 1));
        // The sign stays out of lines, so it is not part of the text it signs.
        if (name == u"sign") {
            r.sign = value;
            continue;
        }
        // The signed line uses the decoded value, so a client must sign the decoded text, not what
        // it put on the wire.
        r.lines << name + u'=' + value;
        r.params[name] = value;
    }
    // Case-insensitive order, ties kept in arrival order: "b=1", "A=2" become "A=2&b=1" before the
    // secret is appended.
    QStringList sorted = r.lines;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // ext is base64 of a JSON object; anything that does not decode to an object fails the
    // isObject test below, but only after the sign check.
    const QJsonDocument ext =
        QJsonDocument::fromJson(QByteArray::fromBase64(r.Param("ext").toLatin1()));
    r.ext = ext.object();

    QJsonObject reply;
    // Locked from here to the end, so dispatch, logging and the sink run as one unit per request;
    // the parsing above touches no shared state.
    QMutexLocker lock(&mutex_);
    // SignText runs over the sorted lines joined by '&' with the secret appended directly, with no
    // separator.
    if (r.sign.isEmpty() || r.sign != appendix::SignText(sorted.join(u'&') + secret_))
        reply = Msg(QStringLiteral("签名错误"));
    else if (!ext.isObject())
        reply = Msg(QStringLiteral("ext 参数无效"));
    else
        reply = Dispatch(path, r);
    // Who asked and what they were told; never a password or a code they sent.
    QString who;
    // Tokens and ext values other than the phone stay out of the line too.
    for (const char* name : {"username", "phone", "userid", "query_key"})
        if (!r.Param(name).isEmpty())
            who += QStringLiteral(" %1=%2").arg(QLatin1String(name), r.Param(name));
    if (!r.Ext("phone").isEmpty())
        who += QStringLiteral(" phone=") + r.Ext("phone");
    // A line reads like "/v1/login username=test -> " followed by the reply's message.
    Write(QStringLiteral("%1%2 -> %3").arg(path, who, reply.value(u"msg").toString()));
    // No status is set here; outcomes differ only in the JSON body.
    response.set_content(QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString(),
                         "application/json; charset=utf-8");
}

// Each path gets its own lambda holding the path string; every lambda captures this, so the
// service must outlive the server.
void AccountService::Register(httplib::Server& server) {
    for (const char* path : kPaths) {
        const QString name = QLatin1String(path);
        server.Post(path,
                    [this, name](const httplib::Request& request, httplib::Response& response) {
                        Handle(name, request, response);
                    });
    }
    server.Get(
        R"(/qr/([0-9a-f]+))", [](const httplib::Request& request, httplib::Response& response) {
            // The key goes into the page unchanged and is not checked against qrLogins_.
            const std::string key = request.matches[1];
            response.set_content("<html><body><p>扫码登录</p><p>" + key + "</p></body></html>",
                                 "text/html; charset=utf-8");
        });
    server.Post("/control/qr_scan", [this](const httplib::Request& request,
                                           httplib::Response& response) {
        // 404 when the key was never issued or the account is unknown; an absent field reads as an
        // empty string.
        const bool ok = MarkScanned(QString::fromStdString(request.get_param_value("query_key")),
                                    QString::fromStdString(request.get_param_value("username")));
        response.status = ok ? 200 : 404;
        response.set_content(ok ? "ok" : "unknown query key or account", "text/plain");
    });
    server.Get("/control/phone_code", [this](const httplib::Request& request,
                                             httplib::Response& response) {
        // 404 with an empty body when no code is pending for the number.
        const QString code = PhoneCode(QString::fromStdString(request.get_param_value("phone")));
        response.status = code.isEmpty() ? 404 : 200;
        response.set_content(code.toStdString(), "text/plain");
    });
    // A missing or non-numeric is_real becomes 0 through toInt; the reply is "ok" even for an
    // unknown username.
    server.Post("/control/real_name",
                [this](const httplib::Request& request, httplib::Response& response) {
                    SetRealName(QString::fromStdString(request.get_param_value("username")),
                                QString::fromStdString(request.get_param_value("is_real")).toInt(),
                                QString::fromStdString(request.get_param_value("real_url")));
                    response.set_content("ok", "text/plain");
                });
}

}  // namespace ostra::devserver
