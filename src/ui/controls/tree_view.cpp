#include "ui/controls/tree_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace ostra::ui {

namespace {

// Halfway between two colours.
QColor Blend(const QColor& a, const QColor& b) {
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

class CustomDrawDelegate : public QStyledItemDelegate {
  public:
    explicit CustomDrawDelegate(TuTreeView* tree) : QStyledItemDelegate(tree), tree_(tree) {}

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (tree_->OnAdvancedCustomDrawItem)
            tree_->OnAdvancedCustomDrawItem(tree_->itemFromIndex(index), *option);
    }

  private:
    TuTreeView* tree_;
};

}  // namespace

TuTreeView::TuTreeView(QWidget* parent) : QTreeWidget(parent) {
    Font.font = font();
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(NoEditTriggers);
    setRootIsDecorated(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(SingleSelection);
    setIndentation(14);
    setItemDelegate(new CustomDrawDelegate(this));
    // The selected server stays marked when the focus is elsewhere.
    QPalette p = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    setPalette(p);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now) {
        if (OnChange)
            OnChange(now);
    });
}

void TuTreeView::ColorChanged() {
    QPalette p = palette();
    const QColor colour = ToQColor(Color);
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Window, colour);
    // The selection stands out from the tree's own colour without drowning the state colours.
    const QColor marked = colour.lightness() < 128 ? colour.lighter(220) : colour.darker(130);
    p.setColor(QPalette::Active, QPalette::Highlight, marked);
    p.setColor(QPalette::Inactive, QPalette::Highlight, marked);
    // While a client run keeps the tree disabled the selected server stays readable in its
    // state colour: the mark is a quieter version of the enabled one, not the desktop's grey.
    p.setColor(QPalette::Disabled, QPalette::Highlight, Blend(marked, colour));
    setPalette(p);
}

void TuTreeView::FontChanged() {
    SkinControl::FontChanged();
    QPalette p = palette();
    p.setColor(QPalette::HighlightedText, ToQColor(Font.colour));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, ToQColor(Font.colour));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, ToQColor(Font.colour));
    p.setColor(QPalette::Disabled, QPalette::Text,
               Blend(ToQColor(Font.colour), p.color(QPalette::Base)));
    setPalette(p);
}

bool TuTreeView::SelectNode(QTreeWidgetItem* node) {
    if (node == currentItem())
        return true;
    if (!ChangeAllowed())
        return false;
    setCurrentItem(node);
    return true;
}

void TuTreeView::mousePressEvent(QMouseEvent* event) {
    QTreeWidgetItem* at = itemAt(event->position().toPoint());
    // A refused change leaves the selection as it is; the press itself is still reported.
    if (at == currentItem() || ChangeAllowed())
        QTreeWidget::mousePressEvent(event);
    if (OnMouseDown)
        OnMouseDown(at, event->button());
}

void TuTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (ChangeAllowed())
        QTreeWidget::mouseDoubleClickEvent(event);
}

void TuTreeView::keyPressEvent(QKeyEvent* event) {
    if (!ChangeAllowed()) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

}  // namespace ostra::ui
