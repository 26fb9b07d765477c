/*
 * Keeps a list of owned items and mirrors them into a tree widget and a list widget. The
 * collection and each item hold their tree nodes through OwnedNode, which deletes a node when it
 * is replaced, unless the node's tree has already been destroyed. With FFillToTreeView set, the
 * collection's node gets one child per item, made on Add or when the collection is given a node.
 * An item pushes its caption and image index to its node and list item whenever its name or image
 * changes.
 */
#include "ui/controls/collection.h"

namespace ostra::ui {

namespace {

void SetNodeImage(QTreeWidgetItem* node, int index) {
    if (node)
        node->setData(0, kImageIndexRole, index);
}

}  // namespace

// Example: a node taken from a live tree is deleted on the next Reset, but once that tree is
// destroyed get() returns null and Reset skips the delete. A node that had no tree when it was set
// is always deleted.
void OwnedNode::Reset(QTreeWidgetItem* node) {
    // A node whose tree is gone was deleted with it.
    if (node_ && (!inTree_ || tree_))
        delete node_;
    node_ = node;
    tree_ = node ? node->treeWidget() : nullptr;
    inTree_ = tree_ != nullptr;
}

TuCollectionItem::~TuCollectionItem() {
    node_.Reset(nullptr);
}

void TuCollectionItem::SetName(const QString& name) {
    if (name == FName)
        return;
    FName = name;
    if (FNode())
        FNode()->setText(0, name);
    if (FListItem)
        FListItem->setText(name);
}

void TuCollectionItem::SetImageIndex(int index) {
    if (index == FImageIndex)
        return;
    FImageIndex = index;
    SetNodeImage(FNode(), index);
    if (FListItem)
        FListItem->setData(kImageIndexRole, index);
}

void TuCollectionItem::SetNode(QTreeWidgetItem* node) {
    node_.Reset(node);
    SetNodeImage(node, FImageIndex);
}

void TuCollectionItem::SetListItem(QListWidgetItem* item) {
    FListItem = item;
    if (!item)
        return;
    item->setText(FName);
    item->setData(kCollectionItemRole, QVariant::fromValue<quintptr>(quintptr(this)));
    item->setData(kImageIndexRole, FImageIndex);
}

void TuCollectionItem::AssignTo(TuCollectionItem& other) const {
    other.FName = FName;
    other.FEnable = FEnable;
    if (other.FNode())
        other.FNode()->setText(0, FName);
    if (other.FListItem)
        other.FListItem->setText(FName);
}

TuCollection::~TuCollection() {
    // Items go first, so each deletes its child node before the collection's node goes. Deleting
    // the collection's node first would take those children with it and leave the items holding
    // freed nodes.
    items_.clear();
    node_.Reset(nullptr);
}

std::unique_ptr<TuCollectionItem> TuCollection::NewItem() {
    return std::make_unique<TuCollectionItem>(this);
}

QTreeWidgetItem* TuCollection::AddChildNode(TuCollectionItem& item) {
    auto* child = new QTreeWidgetItem(FNode(), {item.FName});
    child->setData(0, kCollectionItemRole, QVariant::fromValue<quintptr>(quintptr(&item)));
    item.SetNode(child);
    return child;
}

TuCollectionItem& TuCollection::Add() {
    items_.push_back(NewItem());
    TuCollectionItem& item = *items_.back();
    if (FFillToTreeView && FNode())
        AddChildNode(item);
    return item;
}

TuCollectionItem* TuCollection::GetItem(int index) const {
    return index >= 0 && index < Count() ? items_[size_t(index)].get() : nullptr;
}

void TuCollection::Delete(int index) {
    // Erasing destroys the item, and with it its tree node; an index out of range is ignored.
    if (index >= 0 && index < Count())
        items_.erase(items_.begin() + index);
}

void TuCollection::SetNode(QTreeWidgetItem* node) {
    if (node) {
        node_.Release();  // a node given before stays where it is
        node_.Reset(node);
        SetNodeImage(node, FImageIndex);
        if (FFillToTreeView)
            for (auto& item : items_) AddChildNode(*item);
        return;
    }
    // Items drop their nodes first; then the collection's own node goes.
    for (auto& item : items_) item->SetNode(nullptr);
    node_.Reset(nullptr);
}

void TuCollection::SetListItems(QListWidget* list) {
    if (!list)
        return;
    list->setUpdatesEnabled(false);
    for (auto& item : items_) {
        auto* listItem = new QListWidgetItem(list);
        item->SetListItem(listItem);
    }
    list->setUpdatesEnabled(true);
}

void TuCollection::SetImageIndex(int index) {
    FImageIndex = index;
    SetNodeImage(FNode(), index);
}

}  // namespace ostra::ui
