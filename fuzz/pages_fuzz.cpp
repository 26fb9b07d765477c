// The pages of the share and album sources: the net disk's share page, the cloud drive's share
// page and download answer, the album page and the album's detail page. The input is cut into
// the pages at zero bytes; each tool reads them in the order it asks for them.
#include <QUrl>

#include <cstdlib>

#include "fuzz_support.h"
#include "scripted_http.h"
#include "update/album_tool.h"
#include "update/share_tools.h"

namespace {

using namespace ostra::update;

TUpdateToolServices Services(ostra::fuzz::ScriptedHttp& http) {
    return {&http, QStringLiteral("http://cloud.invalid"), QStringLiteral("http://album.invalid")};
}

// A share tool may only ever end on a web address.
void CheckAddress(const TUpdateItem& item) {
    const QString scheme = QUrl(item.FUrl).scheme();
    if (scheme != u"http" && scheme != u"https")
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ostra::fuzz::EnsureApplication();
    const QList<QByteArray> pages = ostra::fuzz::SplitBodies(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), 2);

    TUpdateItem item;
    item.FUrl = QStringLiteral("http://share.invalid/page");
    {
        ostra::fuzz::ScriptedHttp http(pages);
        TBAIDUStoreUpdateTool tool(item, Services(http));
        tool.Prepare();
        CheckAddress(item);
    }
    {
        ostra::fuzz::ScriptedHttp http(pages);
        T360StoreUpdateTool tool(item, Services(http));
        tool.Prepare();
    }
    {
        ostra::fuzz::ScriptedHttp http(pages);
        TAlbumUpdateTool tool(item, Services(http));
        tool.Prepare();
        for (const auto& picture : tool.Items())
            if (picture->Url.isNull())
                std::abort();
    }
    return 0;
}
