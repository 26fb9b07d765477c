// Collections that show themselves in a tree and a list: each item owns the tree node that
// shows it (deleting the item deletes the node) and keeps its node's and list item's caption and
// image index in step with its own name and image index.
#pragma once

#include <QListWidget>
#include <QPointer>
#include <QTreeWidget>

#include <memory>
#include <vector>

namespace ostra::ui {

inline constexpr int kImageIndexRole = Qt::UserRole + 2;
inline constexpr int kCollectionItemRole = Qt::UserRole + 3;

class TuCollection;

// A tree node that may outlive its tree: deleted with its owner only while the tree stands.
class OwnedNode {
  public:
    void Reset(QTreeWidgetItem* node);  // deletes the node held before
    // None once the node's tree is gone: it took the node with it.
    QTreeWidgetItem* get() const { return inTree_ && !tree_ ? nullptr : node_; }
    void Release() { node_ = nullptr; }

  private:
    QTreeWidgetItem* node_ = nullptr;
    QPointer<QTreeWidget> tree_;
    bool inTree_ = false;
};

class TuCollectionItem {
  public:
    explicit TuCollectionItem(TuCollection* collection) : collection_(collection) {}
    virtual ~TuCollectionItem();

    void SetName(const QString& name);
    void SetImageIndex(int index);
    void SetNode(QTreeWidgetItem* node);
    void SetListItem(QListWidgetItem* item);
    void AssignTo(TuCollectionItem& other) const;
    virtual bool CanFillView() const { return false; }
    virtual void LoadDefault() {}

    QTreeWidgetItem* FNode() const { return node_.get(); }
    QListWidgetItem* FListItem = nullptr;
    int FImageIndex = 8;
    bool FEnable = true;
    QString FName;

  private:
    friend class TuCollection;
    TuCollection* collection_;
    OwnedNode node_;
};

class TuCollection {
  public:
    explicit TuCollection(QObject* owner = nullptr) : FOwner(owner) {}
    virtual ~TuCollection();

    TuCollectionItem& Add();
    TuCollectionItem* GetItem(int index) const;
    int Count() const { return int(items_.size()); }
    void Delete(int index);
    QObject* GetOwner() const { return FOwner; }
    void SetNode(QTreeWidgetItem* node);
    void SetListItems(QListWidget* list);
    void SetImageIndex(int index);

    QTreeWidgetItem* FNode() const { return node_.get(); }
    int FImageIndex = 7;
    QObject* FOwner;
    bool FFillToTreeView = true;

  protected:
    virtual std::unique_ptr<TuCollectionItem> NewItem();

  private:
    QTreeWidgetItem* AddChildNode(TuCollectionItem& item);
    std::vector<std::unique_ptr<TuCollectionItem>> items_;
    OwnedNode node_;
};

}  // namespace ostra::ui
