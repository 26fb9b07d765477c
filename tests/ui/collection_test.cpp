// Tree-aware collections: items own their nodes, names and image indexes follow into the node,
// and a collection given a node fills it with its items.
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ui/controls/collection.h"

using namespace ostra;

TEST(CollectionTest, ItemsOwnTheirNodes) {
    QTreeWidget tree;
    auto* root = new QTreeWidgetItem(&tree, {"servers"});
    ui::TuCollection collection;
    collection.Add().SetName("one");
    collection.Add().SetName("two");
    collection.SetNode(root);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(1)->text(0), "two");
    EXPECT_EQ(root->data(0, ui::kImageIndexRole).toInt(), 7);
    EXPECT_EQ(root->child(0)->data(0, ui::kImageIndexRole).toInt(), 8);

    // Added later: the node comes with it.
    collection.Add().SetName("three");
    EXPECT_EQ(root->childCount(), 3);

    // A new name reaches the node; the same name leaves the node alone.
    ui::TuCollectionItem* first = collection.GetItem(0);
    first->SetName("uno");
    EXPECT_EQ(root->child(0)->text(0), "uno");
    root->child(0)->setText(0, "changed by hand");
    first->SetName("uno");
    EXPECT_EQ(root->child(0)->text(0), "changed by hand");

    first->SetImageIndex(3);
    EXPECT_EQ(root->child(0)->data(0, ui::kImageIndexRole).toInt(), 3);

    // Deleting an item removes its node.
    collection.Delete(1);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(1)->text(0), "three");

    // Without a node, the items drop theirs and the collection's own node goes.
    collection.SetNode(nullptr);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(collection.GetItem(0)->FNode(), nullptr);
}

TEST(CollectionTest, AssignCopiesNameAndEnableAndFillsLists) {
    ui::TuCollection collection;
    auto& a = collection.Add();
    a.SetName("a");
    a.FEnable = false;
    auto& b = collection.Add();
    QListWidget list;
    collection.SetListItems(&list);
    a.AssignTo(b);
    EXPECT_EQ(b.FName, "a");
    EXPECT_FALSE(b.FEnable);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(1)->text(), "a");
}

TEST(CollectionTest, NodesOfADestroyedTreeAreLetGo) {
    ui::TuCollection collection;
    collection.Add().SetName("x");
    {
        QTreeWidget tree;
        collection.SetNode(new QTreeWidgetItem(&tree, {"root"}));
        ASSERT_NE(collection.GetItem(0)->FNode(), nullptr);
    }
    // The tree took the nodes with it: nothing holds them any more, so a new name, an image or
    // deleting the item cannot reach freed memory.
    EXPECT_EQ(collection.FNode(), nullptr);
    EXPECT_EQ(collection.GetItem(0)->FNode(), nullptr);
    collection.GetItem(0)->SetName("y");
    collection.SetImageIndex(2);
    collection.Delete(0);
    EXPECT_EQ(collection.Count(), 0);

    // A new tree takes new nodes.
    QTreeWidget tree;
    auto* root = new QTreeWidgetItem(&tree, {"again"});
    collection.Add().SetName("z");
    collection.SetNode(root);
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0), "z");
}
