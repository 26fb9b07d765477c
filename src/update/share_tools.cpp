#include "update/share_tools.h"

#include <QUrl>

#include "platform/trace.h"
#include "update/page_text.h"

namespace ostra::update {
namespace {

// Only a web address may come out of a page: anything else is no link.
bool IsWebAddress(const QString& link) {
    const QUrl url(link);
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https");
}

}  // namespace

void TBAIDUStoreUpdateTool::Prepare() {
    QString page;
    HttpGetText(*services_.http, FUpdateItem.FUrl, page);
    const QString marker = QStringLiteral(R"(\"dlink\":\")");
    const qsizetype at = page.indexOf(marker);
    if (at < 0)
        return;
    const qsizetype from = at + marker.size();
    const qsizetype to = page.indexOf(u'"', from);
    QString link = page.mid(from, to < 0 ? -1 : to - from);
    link.remove(QStringLiteral("\\\\"));
    if (!IsWebAddress(link)) {
        platform::Trace(QStringLiteral("share page link refused: %1").arg(link));
        return;
    }
    FUpdateItem.FUrl = link;
    FAddress = link;
    FURLChecked = true;
}

bool TBAIDUStoreUpdateTool::DoDownload() {
    if (FURLChecked)
        return THttpUpdateTool::DoDownload();
    Print(FUpdateItem.FFileName + QStringLiteral("下载失败"));
    return false;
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
    if (!IsWebAddress(link)) {
        platform::Trace(QStringLiteral("cloud drive link refused: %1").arg(link));
        return;
    }
    FAddress = link;
    FURLChecked = true;
}

bool T360StoreUpdateTool::DoDownload() {
    if (FURLChecked)
        return THttpUpdateTool::DoDownload();
    Print(FUpdateItem.FFileName + QStringLiteral("下载失败"));
    return false;
}

}  // namespace ostra::update
