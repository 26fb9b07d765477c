// The server tree: read-only, borderless, no root lines, the selection visible without focus.
// Its events are the program's to bind: OnChanging may refuse a change of selection (by the
// player or by the program), OnChange reports the new node, OnMouseDown every press, and
// OnAdvancedCustomDrawItem chooses each node's colour and weight before it is drawn.
#pragma once

#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include <functional>

#include "ui/skin/skin_control.h"

namespace ostra::ui {

// The catalogue index a server node stands for; group nodes carry none.
inline constexpr int kServerIndexRole = Qt::UserRole + 1;

class TuTreeView : public QTreeWidget, public SkinControl {
    Q_OBJECT
  public:
    explicit TuTreeView(QWidget* parent = nullptr);
    void ColorChanged() override;
    void FontChanged() override;

    // Selects `node` (null clears) unless OnChanging refuses; false when refused.
    bool SelectNode(QTreeWidgetItem* node);
    QTreeWidgetItem* Selected() const { return currentItem(); }
    bool ChangeAllowed() const { return !OnChanging || OnChanging(); }

    std::function<bool()> OnChanging;
    std::function<void(QTreeWidgetItem*)> OnChange;
    std::function<void(QTreeWidgetItem*, Qt::MouseButton)> OnMouseDown;
    std::function<void(const QTreeWidgetItem*, QStyleOptionViewItem&)> OnAdvancedCustomDrawItem;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace ostra::ui
