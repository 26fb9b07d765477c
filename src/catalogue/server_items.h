// The catalogue's items: selectable servers, update items and security files, and the three
// enumerations that describe update items.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace ostra::catalogue {

enum TupDownKind { dkHttp, dkBAIDUNetDisk, dt360NetDisk, dkFtp, dkAlbum };
enum TutDownType { dtSystem, dtBackground, dtDownIfNeed };
enum TDisplaySize { dsNormal, ds1024, ds800 };

struct TServerItem {
    int FPort = 0;
    QString FHost;
    QString FServerName;
    QString FGroupName;
    QByteArray FKey;
    QString FDisplayName;
    int FImageIndex = -1;
    bool FActive = true;
    QString Fsrvid;
    int FState = 0;
    QString FIP;

    // Copying one item onto another takes these seven, as the collection's Assign does.
    void AssignFrom(const TServerItem& other) {
        FPort = other.FPort;
        FHost = other.FHost;
        FServerName = other.FServerName;
        FGroupName = other.FGroupName;
        FKey = other.FKey;
        FDisplayName = other.FDisplayName;
        FImageIndex = other.FImageIndex;
    }
    // "-新服", "-畅通", "-爆满", "-维护" for states 1 to 4, empty otherwise.
    QString GetStateText() const;
};

struct TUpdateItem {
    QString FUrl;
    QString FCode;  // expected MD5 of the file
    bool FZip = false;
    QString FFileName;
    QString FPath;
    TupDownKind FUPKind = dkHttp;
    TutDownType FDownType = dtSystem;
    bool FEnable = true;  // disabled items are counted but never fetched
};

struct TSecurityFile {
    QString FFileName;
    QString FPassword;
};

// An owned, ordered collection with the launcher's Add/GetItem vocabulary.
template <typename Item>
class TItemCollection {
  public:
    Item& Add() { return items_.emplace_back(); }
    Item* GetItem(int index) {
        return index >= 0 && index < items_.size() ? &items_[index] : nullptr;
    }
    const Item* GetItem(int index) const {
        return index >= 0 && index < items_.size() ? &items_[index] : nullptr;
    }
    int Count() const { return int(items_.size()); }
    void Clear() { items_.clear(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    QList<Item> items_;
};

using TServerList = TItemCollection<TServerItem>;
using TUpdateItems = TItemCollection<TUpdateItem>;
using TSecurityFiles = TItemCollection<TSecurityFile>;

}  // namespace ostra::catalogue
