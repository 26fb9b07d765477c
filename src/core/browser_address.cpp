#include "core/browser_address.h"

#include <QRegularExpression>

namespace ostra::core {

std::optional<QUrl> BrowserAddress(const QString& address) {
    const QString text = address.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // A scheme is letters, digits, "+", "-" or "." before a colon; "host:8080/path" has a port
    // after its colon and counts as an address without a scheme ("mailto:", "javascript:" keep
    // theirs and are refused below).
    static const QRegularExpression withScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d)"));
    const QUrl url(withScheme.match(text).hasMatch() ? text : QStringLiteral("http://") + text,
                   QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    return url;
}

}  // namespace ostra::core
