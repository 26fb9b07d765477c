#include "ui/forms/form_style.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWidget>

namespace ostra::ui {

namespace {

// The default skin's colours.
const QColor kSurface(0x12, 0x1A, 0x2C);
const QColor kField(0x0B, 0x11, 0x20);
const QColor kBorder(0x2E, 0x3A, 0x5C);
const QColor kText(0xE8, 0xE4, 0xD8);
const QColor kMuted(0x7D, 0x86, 0x9C);
const QColor kGold(0xD4, 0xAF, 0x37);
const QColor kOnGold(0x2A, 0x1A, 0x00);

// Buttons and fields are drawn by this sheet, set on each of them: a sheet on the dialog itself
// would take the palette away from the labels, check boxes and lists, which the style draws in
// the palette's colours.
const char kButtonSheet[] = R"(
QPushButton {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #24304C, stop:1 #182238);
  color: #E8E4D8; border: 1px solid #46557A; border-radius: 3px;
  padding: 3px 14px; min-width: 48px; min-height: 18px;
}
QPushButton:hover { border-color: #D4AF37; }
QPushButton:pressed { background: #101828; }
QPushButton:default {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #E6C65A, stop:1 #C8961E);
  color: #2A1A00; border: 1px solid #8A6A12; font-weight: bold;
}
QPushButton:default:hover { border-color: #F4DE8C; }
QPushButton:default:pressed { background: #B8861A; }
QPushButton:disabled, QPushButton:default:disabled {
  background: #161E30; color: #5E6780; border-color: #2E3A5C; font-weight: normal;
}
)";
const char kEditSheet[] = R"(
QLineEdit {
  background: #0B1120; color: #E8E4D8; border: 1px solid #2E3A5C; border-radius: 3px;
  padding: 1px 5px; min-height: 20px; selection-background-color: #D4AF37;
  selection-color: #2A1A00; lineedit-password-character: 42;
}
QLineEdit:focus { border-color: #D4AF37; }
QLineEdit:read-only { color: #B8BCC8; }
QLineEdit:disabled { color: #7D869C; }
)";
const char kTabSheet[] = R"(
QTabBar::tab {
  background: #182238; color: #B8BCC8; border: 1px solid #2E3A5C; border-bottom: none;
  padding: 4px 14px; border-top-left-radius: 3px; border-top-right-radius: 3px;
}
QTabBar::tab:selected { background: #29334A; color: #D4AF37; }
)";

}  // namespace

void StyleDialog(QWidget& dialog) {
    QPalette p = dialog.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, kSurface);
        p.setColor(group, QPalette::WindowText, off ? kMuted : kText);
        p.setColor(group, QPalette::Base, kField);
        p.setColor(group, QPalette::AlternateBase, kSurface);
        p.setColor(group, QPalette::Text, off ? kMuted : kText);
        p.setColor(group, QPalette::Button, kSurface.lighter(130));
        p.setColor(group, QPalette::ButtonText, off ? kMuted : kText);
        p.setColor(group, QPalette::Highlight, kGold);
        p.setColor(group, QPalette::HighlightedText, kOnGold);
        p.setColor(group, QPalette::Light, kBorder.lighter(140));
        p.setColor(group, QPalette::Mid, kBorder);
        p.setColor(group, QPalette::Dark, kField);
        p.setColor(group, QPalette::Shadow, Qt::black);
        p.setColor(group, QPalette::ToolTipBase, kField);
        p.setColor(group, QPalette::ToolTipText, kText);
        p.setColor(group, QPalette::Link, kGold);
    }
    dialog.setPalette(p);
    dialog.setAutoFillBackground(true);
    // The skin's face, with the fonts a Linux desktop has for Chinese behind it.
    QFont font = dialog.font();
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Droid Sans Fallback")});
    font.setPixelSize(12);
    dialog.setFont(font);
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        b->setStyleSheet(QString::fromLatin1(kButtonSheet));
    for (QLineEdit* e : dialog.findChildren<QLineEdit*>())
        e->setStyleSheet(QString::fromLatin1(kEditSheet));
    for (QTabBar* t : dialog.findChildren<QTabBar*>())
        t->setStyleSheet(QString::fromLatin1(kTabSheet));
    // The style outlines a check box's square in a shade of the surface: a lighter surface
    // keeps the square visible on the dark one.
    for (QCheckBox* c : dialog.findChildren<QCheckBox*>()) {
        QPalette cp = p;
        cp.setColor(QPalette::Window, QColor(0x9A, 0xA3, 0xB8));
        cp.setColor(QPalette::Base, QColor(0x1C, 0x27, 0x40));
        c->setPalette(cp);
    }
    // Group titles in the skin's gold.
    for (QGroupBox* g : dialog.findChildren<QGroupBox*>()) {
        QPalette gp = g->palette();
        gp.setColor(QPalette::WindowText, kGold);
        g->setPalette(gp);
        for (QWidget* child : g->findChildren<QWidget*>()) child->setPalette(p);
    }
}

QFormLayout* MakeFormLayout(QWidget* parent) {
    auto* form = new QFormLayout(parent);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(7);
    return form;
}

QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent,
                        bool isDefault) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setDefault(isDefault);
    button->setAutoDefault(isDefault);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QHBoxLayout* MakeFieldRow(QWidget* field, QWidget* beside) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(field, 1);
    row->addWidget(beside);
    return row;
}

void FinishDialog(QWidget& dialog, QLayout* content, QPushButton* first, QPushButton* second,
                  const QSize& size, const QMargins& margins, int spacing) {
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    buttons->addWidget(first);
    buttons->addWidget(second);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    layout->addLayout(content);
    layout->addStretch(1);
    layout->addLayout(buttons);
    StyleDialog(dialog);
    dialog.setFixedSize(size);
}

}  // namespace ostra::ui
