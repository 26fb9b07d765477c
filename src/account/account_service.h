// The account service's request routine: posts a signed parameter list as a form and reads the
// reply envelope (a JSON object with msg and, on success, data), showing the envelope's boxes.
// The reading itself is a pure function, for flows that show their own boxes.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "account/account_requests.h"
#include "platform/http_client.h"
#include "state/launcher_state.h"
#include "view/prompt.h"

namespace ostra::account {

enum class TReplyKind {
    Empty,               // an empty body: nothing to say
    NotJson,             // not a JSON object
    Exists,              // msg contains "存在"
    Success,             // msg contains "成功" and data is there
    SuccessWithoutData,  // msg contains "成功" but data is absent or null
    Refused,             // any other msg
    TransferFailed,      // no connection, an error status, a broken transfer
};

struct TAccountReply {
    TReplyKind kind = TReplyKind::Empty;
    QString msg;
    QString data;         // the data member's JSON text, when kind is Success
    QString error;        // why the transfer failed, for the trace
    QString failureText;  // the same for the player (拒绝连接, 连接超时, ...)
};

// How long an account request may take: the player waits for it with the window in front, so a
// silent service is given up well before the generic transfer bounds.
inline constexpr int kAccountIdleTimeoutMs = 15000;
inline constexpr int kAccountTotalTimeoutMs = 30000;

TAccountReply ReadAccountReply(const platform::HttpResult& result);
// The data text as an object; empty when it is not one.
QJsonObject DataObject(const QString& data);
// A reply member as text: strings as they are, whole numbers without a fraction, absent and
// null as empty.
QString JsonText(const QJsonValue& value);

// Every box the account operations show about a request: modal, error icon, OK.
void ShowAccountError(view::IPrompt& prompt, const QString& text,
                      const QString& title = QStringLiteral("提示"));

class TAccountService {
  public:
    // `host` is the service's base address, "http://" or "https://" and the host, no "/" at
    // the end; requests go to it followed by their path.
    TAccountService(platform::IHttpClient& http, view::IPrompt& prompt, state::TLoginState& login,
                    QString host = DefaultAccountHost());

    const QString& Host() const { return host_; }
    // A request is under way: its transfer runs a local event loop in which timers still fire.
    bool InRequest() const { return inRequest_; }

    // Posts and applies the envelope: true with the data's JSON text in ResultStr on success;
    // otherwise the envelope's box (titled "提示") or nothing, and false.
    bool SendPost(const QString& aUrl, const QString& aError, const QStringList& aParamList,
                  QString& ResultStr);
    bool Send(const TAccountRequest& request, QString& ResultStr);
    // The reply of a request without any box, for flows with their own reply handling.
    TAccountReply Exchange(const TAccountRequest& request);

  private:
    TAccountReply Post(const QString& url, const QStringList& params);

    platform::IHttpClient& http_;
    view::IPrompt& prompt_;
    state::TLoginState& login_;
    QString host_;
    bool inRequest_ = false;
};

}  // namespace ostra::account
