/*
 * Share-page sources find a direct download link before anything is fetched. Prepare reads the
 * share page, and for one source also a second endpoint, and pulls out a link. Resolve accepts
 * that link only when it parses as an http or https URL: it stores it in FAddress and sets
 * FURLChecked. DoDownload hands over to the plain HTTP download only once that flag is set;
 * otherwise it prints a failure for the item's file name. So Prepare must run before DoDownload,
 * or nothing is fetched.
 */
#include "update/share_tools.h"

#include <QUrl>

#include "platform/trace.h"
#include "update/page_text.h"

namespace ostra::update {

bool TShareUpdateTool::Resolve(const QString& link) {
    // Only a web address may come out of a page: anything else is no link.
    const QUrl url(link);
    // A link with any other scheme is refused, and so is a relative text, whose scheme is empty.
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")) {
        platform::Trace(QStringLiteral("link from a share page refused: %1").arg(link));
        return false;
    }
    FAddress = link;
    FURLChecked = true;
    return true;
}

bool TShareUpdateTool::DoDownload() {
    if (FURLChecked)
        return THttpUpdateTool::DoDownload();
    Print(FUpdateItem.FFileName + QStringLiteral("下载失败"));
    return false;
}

void TBAIDUStoreUpdateTool::Prepare() {
    QString page;
    HttpGetText(*services_.http, FUpdateItem.FUrl, page);
    // The marker is the JSON-escaped form as it appears inside the page text: backslash-quote,
    // dlink, backslash-quote, colon, backslash-quote.
    const QString marker = QStringLiteral(R"(\"dlink\":\")");
    const qsizetype at = page.indexOf(marker);
    if (at < 0)
        return;
    const qsizetype from = at + marker.size();
    const qsizetype to = page.indexOf(u'"', from);
    // With no closing quote, a length of -1 takes the rest of the page.
    QString link = page.mid(from, to < 0 ? -1 : to - from);
    // Removes each pair of backslash characters; a lone backslash stays.
    link.remove(QStringLiteral("\\\\"));
    // The item's URL is replaced only when the link is accepted; on refusal FURLChecked stays
    // false, so DoDownload fails the item.
    if (Resolve(link))
        FUpdateItem.FUrl = link;
}

void T360StoreUpdateTool::Prepare() {
    QString page;
    HttpGetText(*services_.http, FUpdateItem.FUrl, page);
    const QString shortUrl = GetBetween(page, QStringLiteral("surl : '"), QStringLiteral("',"));
    const QString nodeId = GetBetween(page, QStringLiteral("nid : '"), QStringLiteral("',"));
    if (shortUrl.isEmpty() || nodeId.isEmpty())
        return;
    // The values come from an outside page: encoded, they cannot change the request's shape.
    const QString endpoint = services_.cloudDriveHost + QStringLiteral("/share/downloadfile?nid=") +
                             QString::fromLatin1(QUrl::toPercentEncoding(nodeId)) +
                             QStringLiteral("&shorturl=") +
                             QString::fromLatin1(QUrl::toPercentEncoding(shortUrl));
    QString answer;
    HttpGetText(*services_.http, endpoint, answer);
    QString link = GetBetween(answer, QStringLiteral("downloadurl\":\""), QStringLiteral("\""));
    if (link.isEmpty())
        return;
    link.remove(u'\\');
    Resolve(link);
}

}  // namespace ostra::update
