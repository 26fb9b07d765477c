/*
 * Sends account requests and turns the replies into outcomes. Post checks the address, performs
 * the form post with the account time-outs and classifies the HTTP result through
 * ReadAccountReply. SendPost maps each reply kind to a return value and, for failures, to the box
 * the player sees. Send and Exchange put the configured host in front of a request's path; Send
 * shows the boxes, while Exchange returns the raw reply. Replies are classified by substrings of
 * msg.
 */
#include "account/account_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <cmath>

#include "platform/network_failure.h"
#include "platform/trace.h"

namespace ostra::account {

TAccountReply ReadAccountReply(const platform::HttpResult& result) {
    TAccountReply reply;
    if (!result.ok) {
        reply.kind = TReplyKind::TransferFailed;
        reply.error = result.error;
        reply.failureText = platform::NetworkFailureText(result);
        return reply;
    }
    // An empty body leaves the reply as default-constructed, kind included.
    if (result.body.isEmpty())
        return reply;
    const QJsonDocument doc = QJsonDocument::fromJson(result.body);
    if (!doc.isObject()) {
        reply.kind = TReplyKind::NotJson;
        return reply;
    }
    const QJsonObject object = doc.object();
    // Through QVariant, a numeric msg becomes its digits rather than empty text.
    reply.msg = object.value(u"msg").toVariant().toString();
    // The existence test comes first, so a message holding both substrings counts as Exists.
    if (reply.msg.contains(QStringLiteral("存在"))) {
        reply.kind = TReplyKind::Exists;
    } else if (reply.msg.contains(QStringLiteral("成功"))) {
        const QJsonValue data = object.value(u"data");
        if (data.isUndefined() || data.isNull()) {
            reply.kind = TReplyKind::SuccessWithoutData;
        } else {
            reply.kind = TReplyKind::Success;
            // A data member that is not an object is kept as written; the flows read it as an
            // empty object.
            const QByteArray text = QJsonDocument(QJsonArray{data}).toJson(QJsonDocument::Compact);
            // This uses the same bracket-cutting of a one-element array. Data {"uid":1} is kept as
            // {"uid":1}, and a string x is kept as "x" with its quotes.
            reply.data = QString::fromUtf8(text.mid(1, text.size() - 2));
        }
    } else {
        reply.kind = TReplyKind::Refused;
    }
    return reply;
}

QJsonObject DataObject(const QString& data) {
    // Text that is not a JSON object, empty text included, gives an empty object.
    return QJsonDocument::fromJson(data.toUtf8()).object();
}

QString JsonText(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Double: {
            const double d = value.toDouble();
            // Integral values inside the qint64 range print without exponent or fraction, so
            // 12345.0 becomes "12345". Other numbers use up to 17 significant digits, so 1.5
            // becomes "1.5". Null, arrays and objects give empty text.
            if (std::abs(d) < 9e18 && d == std::trunc(d))
                return QString::number(qint64(d));
            return QString::number(d, 'g', 17);
        }
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        default:
            return {};
    }
}

void ShowAccountError(view::IPrompt& prompt, const QString& text, const QString& title) {
    // What the player was told, for whoever reads the trace afterwards (no secret is in it).
    platform::Trace(QStringLiteral("account box: %1").arg(text));
    prompt.MessageBox(title, text, view::PromptIcon::Error, view::PromptButtons::Ok);
}

TAccountService::TAccountService(platform::IHttpClient& http, view::IPrompt& prompt,
                                 state::TLoginState& login, QString host)
    : http_(http), prompt_(prompt), login_(login), host_(std::move(host)) {}

TAccountReply TAccountService::Post(const QString& url, const QStringList& params) {
    const QUrl address(url);
    platform::HttpResult result;
    // The host may come from outside the build (an override): only web addresses are posted to.
    if (address.scheme() != u"http" && address.scheme() != u"https") {
        // Any other scheme gets this refusal result without a network call and then passes through
        // the same reading and trace.
        result.error = QStringLiteral("not an http or https address: %1").arg(url);
        result.failure = platform::NetworkFailure::Refusal;
    } else {
        // The transfer's own time-outs bound the wait; the window keeps painting meanwhile.
        struct InRequest {
            bool& flag;
            // The initializer below binds flag to inRequest_ and sets it for the transfer. This
            // destructor clears it on every way out of the block, an exception from PostForm
            // included.
            ~InRequest() { flag = false; }
        } inRequest{inRequest_ = true};
        platform::HttpOptions options;
        options.idleTimeoutMs = kAccountIdleTimeoutMs;
        options.totalTimeoutMs = kAccountTotalTimeoutMs;
        result = http_.PostForm(address, FormBody(params), options);
    }
    TAccountReply reply = ReadAccountReply(result);
    // Path and outcome only: the parameters carry passwords and tokens.
    platform::Trace(QStringLiteral("account service: %1: reply kind %2%3")
                        .arg(address.path())
                        .arg(int(reply.kind))
                        .arg(reply.error.isEmpty() ? QString() : u", " + reply.error));
    return reply;
}

bool TAccountService::SendPost(const QString& aUrl, const QString& aError,
                               const QStringList& aParamList, QString& ResultStr) {
    const TAccountReply reply = Post(aUrl, aParamList);
    switch (reply.kind) {
        case TReplyKind::Empty:
            return false;
        case TReplyKind::NotJson:
            ShowAccountError(prompt_, QStringLiteral("连接服务器失败."));
            return false;
        case TReplyKind::Exists:
            // The same prefix whatever the operation.
            ShowAccountError(prompt_, QStringLiteral("登录失败，") + reply.msg);
            return false;
        case TReplyKind::SuccessWithoutData:
            ShowAccountError(prompt_, QStringLiteral("获取令牌错误！"));
            return false;
        case TReplyKind::Success:
            // ResultStr is written only here; every failure leaves the caller's text untouched.
            ResultStr = reply.data;
            return true;
        case TReplyKind::Refused:
            // An empty failure title, as the third-login requests have, makes any refusal silent.
            if (aError.isEmpty())
                return false;
            // A kept credential takes the refusal silently, once.
            if (!login_.g_sLoginCredential.isEmpty() || !login_.g_sCredentialAccount.isEmpty()) {
                // Both are cleared and no box is shown, so the next refusal of any request shows
                // its box.
                login_.g_sLoginCredential.clear();
                login_.g_sCredentialAccount.clear();
                return false;
            }
            ShowAccountError(prompt_, reply.msg);
            return false;
        case TReplyKind::TransferFailed:
            ShowAccountError(prompt_, QStringLiteral("%1, 原因:%2").arg(aError, reply.failureText));
            return false;
    }
    return false;
}

bool TAccountService::Send(const TAccountRequest& request, QString& ResultStr) {
    return SendPost(host_ + request.path, request.failureTitle, request.params, ResultStr);
}

TAccountReply TAccountService::Exchange(const TAccountRequest& request) {
    // No boxes and no credential clearing here; the caller reads the reply kind itself.
    return Post(host_ + request.path, request.params);
}

}  // namespace ostra::account
