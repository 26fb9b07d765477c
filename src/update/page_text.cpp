/*
 * Fetches service pages as UTF-8 text over http or https with the update user agent, and cuts
 * values out of them between marker strings. CutBetween does the work; GetBetween is a single call
 * of it from position zero. Repeated CutBetween calls with the same position walk through
 * successive values.
 */
#include "update/page_text.h"

#include <QUrl>

#include "platform/trace.h"

namespace ostra::update {

bool HttpGetText(platform::IHttpClient& http, const QString& url, QString& text) {
    // Clearing first means every failure leaves the text empty.
    text.clear();
    const QUrl address(url);
    // Any other scheme, including the empty scheme of an unparsable URL, is traced and refused
    // before a request is made.
    if (address.scheme() != u"http" && address.scheme() != u"https") {
        platform::Trace(QStringLiteral("page not fetched (not http or https): %1").arg(url));
        return false;
    }
    platform::HttpOptions options;
    options.userAgent = kUpdateUserAgent;
    const platform::HttpResult reply = http.Get(address, options);
    if (!reply.ok || reply.status != 200) {
        platform::Trace(
            QStringLiteral("page %1: %2 %3").arg(url).arg(reply.status).arg(reply.error));
        return false;
    }
    text = QString::fromUtf8(reply.body);
    return true;
}

QString GetBetween(const QString& text, const QString& start, const QString& end) {
    qsizetype position = 0;
    // A missing marker gives an empty string, the same as an empty value between markers.
    return CutBetween(text, position, start, end).value_or(QString());
}

std::optional<QString> CutBetween(const QString& text, qsizetype& position, const QString& start,
                                  const QString& end) {
    const qsizetype from = text.indexOf(start, position);
    if (from < 0)
        return std::nullopt;
    const qsizetype valueAt = from + start.size();
    // The end marker is searched for only after the start marker. With "<b>x</b>", "<b>" and
    // "</b>", the value is "x" and position becomes 8.
    const qsizetype to = text.indexOf(end, valueAt);
    if (to < 0)
        return std::nullopt;
    position = to + end.size();
    return text.mid(valueAt, to - valueAt);
}

}  // namespace ostra::update
