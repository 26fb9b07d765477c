/*
 * Runs the reference account service on a local HTTP server with three accounts, sends it the
 * launcher's own requests through the real HTTP client, and collects each reply body under a seed
 * name. The order of calls matters for the QR-login steps. The address reply supplies a query key.
 * The result is then asked once before MarkScanned and once after it, so both the pending and the
 * scanned replies are captured. If the server does not start, the list comes back empty.
 */
#include "seed_replies.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "account/account_requests.h"
#include "account/account_service.h"
#include "devserver/account_service_server.h"
#include "devserver/http_server.h"
#include "platform/http_client.h"

namespace ostra::fuzz {
namespace {

// alice has no is_real field, while bob and carol have is_real 0. Only bob also carries a
// real_url, so the three logins reach different reply shapes.
const char* kAccounts = R"({"accounts": [
  {"username": "alice", "password": "pw-alice", "phone": "13800000001"},
  {"username": "bob", "password": "pw-bob", "is_real": 0, "real_url": "https://real.example/v"},
  {"username": "carol", "password": "pw-carol", "is_real": 0}]})";

}  // namespace

QList<std::pair<QString, QByteArray>> AccountServiceReplies() {
    devserver::AccountService service(QJsonDocument::fromJson(kAccounts).object());
    devserver::HttpServer server;
    service.Register(server.server());
    // Any result of Start at or below zero counts as failure, and the caller then seeds nothing
    // from this service.
    if (server.Start() <= 0)
        return {};
    service.SetBase(server.base());

    state::TLauncherState state;
    state.g_ConfigRecord.sGameId = "77";
    state.g_ConfigRecord.sSdkAppId = "app1";
    const account::TAccountRequests requests(state);
    platform::QtHttpClient http;
    QList<std::pair<QString, QByteArray>> replies;
    auto ask = [&](const QString& name, const account::TAccountRequest& request) {
        const QByteArray body =
            http.PostForm(QUrl(server.base() + request.path), account::FormBody(request.params), {})
                .body;
        replies.append({name, body});
        return body;
    };
    ask("login-real", requests.Login("alice", "pw-alice"));
    ask("login-real-url", requests.Login("bob", "pw-bob"));
    ask("login-not-real", requests.Login("carol", "pw-carol"));
    ask("login-refused", requests.Login("alice", "wrong"));
    ask("phone-code", requests.PhoneCode(account::kPhoneCodeLogin, "13800000001"));
    const QByteArray url = ask("third-url", requests.ThirdLoginUrl(account::kThirdLoginWeiXin));
    // The key is read from data.query_key of the address reply, and both result requests below ask
    // about that same login.
    const QString key = account::JsonText(
        QJsonDocument::fromJson(url).object().value(u"data").toObject().value(u"query_key"));
    ask("third-pending", requests.ThirdLoginResult(key));
    service.MarkScanned(key, "alice");
    ask("third-result", requests.ThirdLoginResult(key));
    return replies;
}

}  // namespace ostra::fuzz
