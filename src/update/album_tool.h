// The album source: the operator splits a file over the pictures of a photo album, its bytes
// carried in the pixels. The album page names the album's signature, the service's detail page
// lists the pictures, and the file is put together from them in the order of their names.
#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "update/update_tool.h"

namespace ostra::update {

// One picture: its address and the temporary file it is fetched into (removed with the item).
class TAlbumItem {
  public:
    explicit TAlbumItem(QString url);
    ~TAlbumItem();
    TAlbumItem(const TAlbumItem&) = delete;
    TAlbumItem& operator=(const TAlbumItem&) = delete;

    QString Url;
    QString FFileName;
};

class TAlbumUpdateTool : public TUpdateTool {
  public:
    using TUpdateTool::TUpdateTool;

    // Finds the pictures; none when the pages do not hold together.
    void Prepare() override;
    // Fetches every picture and puts the file together; true even when nothing came of it.
    bool DoDownload() override;
    qint64 GetSize() const override { return qint64(FItems.size()); }
    // The album page and every picture the file is put together from.
    QStringList SourceAddresses() const override {
        QStringList sources{FUpdateItem.FUrl};
        for (const auto& item : FItems) sources << item->Url;
        return sources;
    }
    qint64 Position() const { return FPosition; }
    const std::vector<std::unique_ptr<TAlbumItem>>& Items() const { return FItems; }

  private:
    qint64 FPosition = 0;
    std::vector<std::unique_ptr<TAlbumItem>> FItems;
};

}  // namespace ostra::update
