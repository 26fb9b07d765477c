// The request settings every HTTP transfer of the launcher shares: user agent, no answers from
// caches, redirects only to places as safe as the first (at most kMaxRedirects), and the idle
// time-out after which a silent server is given up.
#pragma once

#include <QByteArray>
#include <QNetworkRequest>

#include "platform/http_client.h"

namespace ostra::platform {

inline void PrepareRequest(QNetworkRequest& request, const QByteArray& userAgent, bool noCache,
                           int idleTimeoutMs) {
    if (!userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    if (noCache) {
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setRawHeader("Cache-Control", "no-cache");
        request.setRawHeader("Pragma", "no-cache");
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(idleTimeoutMs);
}

}  // namespace ostra::platform
