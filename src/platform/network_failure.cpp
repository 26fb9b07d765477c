/*
 * Turns a Qt network error number and an HTTP status into one NetworkFailure, then turns a
 * NetworkFailure, or a whole HttpResult, into the Chinese text shown to the player.
 * NetworkFailureOf falls back on the status wherever the error itself says nothing specific. The
 * text functions give an empty string only for None or a successful result. Every unclassified
 * case ends in one shared generic message.
 */
#include "platform/network_failure.h"

#include <QNetworkReply>

#include "platform/http_client.h"

namespace ostra::platform {

NetworkFailure NetworkFailureOf(int qtNetworkError, int status) {
    switch (QNetworkReply::NetworkError(qtNetworkError)) {
        case QNetworkReply::NoError:
            // A reply without a network error can still carry an error status, such as 500, and
            // that counts as HttpStatus.
            return status >= 400 ? NetworkFailure::HttpStatus : NetworkFailure::None;
        case QNetworkReply::ConnectionRefusedError:
            return NetworkFailure::Refused;
        // The idle time-out of a request ends the transfer as "operation canceled", which is a
        // time-out to anyone who waited for it.
        case QNetworkReply::TimeoutError:
        case QNetworkReply::OperationCanceledError:
        case QNetworkReply::TemporaryNetworkFailureError:
            return NetworkFailure::TimedOut;
        case QNetworkReply::HostNotFoundError:
            return NetworkFailure::HostNotFound;
        case QNetworkReply::SslHandshakeFailedError:
        case QNetworkReply::InsecureRedirectError:
            return NetworkFailure::Certificate;
        case QNetworkReply::RemoteHostClosedError:
            return NetworkFailure::Closed;
        default:
            break;
    }
    // Unlisted errors with a status of 400 or more become HttpStatus, and with 0 or any other
    // status they become Other.
    return status >= 400 ? NetworkFailure::HttpStatus : NetworkFailure::Other;
}

QString NetworkFailureText(NetworkFailure failure, int httpStatus) {
    switch (failure) {
        case NetworkFailure::None:
            return {};
        case NetworkFailure::Refused:
            return QStringLiteral("拒绝连接");
        case NetworkFailure::TimedOut:
            return QStringLiteral("连接超时");
        case NetworkFailure::HostNotFound:
            return QStringLiteral("找不到服务器");
        case NetworkFailure::Certificate:
            return QStringLiteral("证书无效");
        case NetworkFailure::HttpStatus:
            // A status of 0 means none arrived, so the number is left out.
            return httpStatus > 0 ? QStringLiteral("服务器返回错误 %1").arg(httpStatus)
                                  : QStringLiteral("服务器返回错误");
        case NetworkFailure::Closed:
            return QStringLiteral("服务器断开了连接");
        case NetworkFailure::TooLarge:
            return QStringLiteral("服务器的回复过大");
        case NetworkFailure::Interrupted:
            return QStringLiteral("已取消");
        case NetworkFailure::Refusal:
            return QStringLiteral("地址无效");
        // Other breaks out of the switch, so it shares the generic text returned after the switch
        // with any value not listed.
        case NetworkFailure::Other:
            break;
    }
    return QStringLiteral("网络连接失败");
}

// A failure the client did not classify is still described. A status of 400 or more gives the
// error-status text, and anything else gives the generic text.
QString NetworkFailureText(const HttpResult& result) {
    if (result.ok)
        return {};
    if (result.failure != NetworkFailure::None)
        return NetworkFailureText(result.failure, result.status);
    if (result.status >= 400)
        return NetworkFailureText(NetworkFailure::HttpStatus, result.status);
    return NetworkFailureText(NetworkFailure::Other);
}

}  // namespace ostra::platform
