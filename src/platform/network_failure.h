// Why a transfer failed, in the words a player reads. Every path that talks to a service (the
// server list, the account service, the downloads) tells its failures through this one mapping,
// so the same fault reads the same everywhere; the network library's own text goes to the trace.
#pragma once

#include <QString>

namespace ostra::platform {

enum class NetworkFailure {
    None,
    Refused,       // nobody listens at that address
    TimedOut,      // no answer, or no further byte, within the request's time
    HostNotFound,  // the name does not resolve
    Certificate,   // the TLS handshake or the server's certificate was refused
    HttpStatus,    // the server answered with an error status
    Closed,        // the server hung up before the reply was complete
    TooLarge,      // the reply was larger than the request accepts
    Interrupted,   // the launcher is ending or gave the request up
    Refusal,       // an address the launcher does not ask (not http or https)
    Other,
};

struct HttpResult;

// A QNetworkReply::NetworkError (as its number) and the HTTP status that came with it.
NetworkFailure NetworkFailureOf(int qtNetworkError, int httpStatus);

// The player's text for a failure: "拒绝连接", "连接超时", "找不到服务器", "证书无效",
// "服务器返回错误 404", ...
QString NetworkFailureText(NetworkFailure failure, int httpStatus = 0);
// The same for a finished request; empty for one that succeeded. A failure nobody classified
// still reads as Chinese: by its status when one came, else as a broken connection.
QString NetworkFailureText(const HttpResult& result);

}  // namespace ostra::platform
