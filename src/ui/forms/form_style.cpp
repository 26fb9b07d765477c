/*
 * Styles the launcher's dialogs from one shared set of colours. SetDialogColours replaces that
 * set, and DialogColours::From derives its in-between shades from three base colours through Mix.
 * StyleDialog applies the set as a palette on the dialog, plus style sheets on each control whose
 * @name@ placeholders Sheet fills in. FinishDialog lays out the content and the button row, then
 * styles the dialog, fixes its size and gives labels on compound rows their buddies. StyleDialog
 * reaches only controls that already exist, so it runs last.
 */
#include "ui/forms/form_style.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWidget>

namespace ostra::ui {

namespace {

// One set serves the whole program: it is built on first use with the struct's defaults and
// changed only by SetDialogColours. Dialogs styled earlier keep the colours they got.
DialogColours& Current() {
    static DialogColours colours;
    return colours;
}

const QColor kGold(0xD4, 0xAF, 0x37);
const QColor kOnGold(0x2A, 0x1A, 0x00);

// A linear blend: t = 0 gives a and t = 1 gives b. For example, the default surface's red (0x12 =
// 18) toward the default text's red (0xE8 = 232) at 0.15 gives 18 + 0.15 × 214 ≈ 50.
QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// A sheet with its colour names ("@surface@", ...) filled in from `c`.
QString Sheet(const char* sheet, const DialogColours& c) {
    QString s = QString::fromLatin1(sheet);
    const std::pair<const char*, QColor> names[] = {
        {"@field@", c.field},
        {"@border@", c.border},
        {"@text@", c.text},
        {"@muted@", c.muted},
        {"@buttonTop@", c.buttonTop},
        {"@buttonBottom@", c.buttonBottom},
        {"@buttonBorder@", c.buttonBorder},
        {"@pressed@", c.pressed},
        {"@disabled@", c.disabled},
        {"@disabledText@", c.disabledText},
        {"@tabSelected@", c.tabSelected},
        {"@softText@", c.softText},
    };
    // Each name is closed by @, so @disabled@ does not match inside @disabledText@. Colours go in
    // as uppercase #RRGGBB.
    for (const auto& [name, colour] : names)
        s.replace(QLatin1String(name), colour.name(QColor::HexRgb).toUpper());
    return s;
}

// Buttons and fields are drawn by this sheet, set on each of them: a sheet on the dialog itself
// would take the palette away from the labels, check boxes and lists, which the style draws in
// the palette's colours.
const char kButtonSheet[] = R"(
QPushButton {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @buttonTop@, stop:1 @buttonBottom@);
  color: @text@; border: 1px solid @buttonBorder@; border-radius: 3px;
  padding: 3px 14px; min-width: 48px; min-height: 18px;
}
QPushButton:hover { border-color: #D4AF37; }
QPushButton:pressed { background: @pressed@; }
QPushButton:default {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #E6C65A, stop:1 #C8961E);
  color: #2A1A00; border: 1px solid #8A6A12; font-weight: bold;
}
QPushButton:default:hover { border-color: #F4DE8C; }
QPushButton:default:pressed { background: #B8861A; }
QPushButton:disabled, QPushButton:default:disabled {
  background: @disabled@; color: @disabledText@; border-color: @border@; font-weight: normal;
}
)";
const char kEditSheet[] = R"(
QLineEdit {
  background: @field@; color: @text@; border: 1px solid @border@; border-radius: 3px;
  padding: 1px 5px; min-height: 20px; selection-background-color: #D4AF37;
  selection-color: #2A1A00; lineedit-password-character: 42;
}
QLineEdit:focus { border-color: #D4AF37; }
QLineEdit:read-only { color: @softText@; }
QLineEdit:disabled { color: @muted@; }
)";
const char kTabSheet[] = R"(
QTabBar::tab {
  background: @buttonBottom@; color: @softText@; border: 1px solid @border@; border-bottom: none;
  padding: 4px 14px; border-top-left-radius: 3px; border-top-right-radius: 3px;
}
QTabBar::tab:selected { background: @tabSelected@; color: #D4AF37; }
)";

}  // namespace

// Each shade lies a fraction of the way from surface toward text (border 0.15, soft text 0.75) or
// toward field (pressed, disabled). Surface, field and text are kept as given.
DialogColours DialogColours::From(const QColor& surface, const QColor& field, const QColor& text) {
    DialogColours c;
    c.surface = surface;
    c.field = field;
    c.text = text;
    c.border = Mix(surface, text, 0.15);
    c.muted = Mix(surface, text, 0.45);
    c.buttonTop = Mix(surface, text, 0.08);
    c.buttonBottom = Mix(surface, text, 0.03);
    c.buttonBorder = Mix(surface, text, 0.28);
    c.pressed = Mix(surface, field, 0.5);
    c.disabled = Mix(surface, field, 0.3);
    c.disabledText = Mix(surface, text, 0.35);
    c.tabSelected = Mix(surface, text, 0.1);
    c.softText = Mix(surface, text, 0.75);
    c.checkFrame = Mix(surface, text, 0.6);
    c.checkBase = Mix(surface, text, 0.05);
    return c;
}

void SetDialogColours(const DialogColours& colours) {
    Current() = colours;
}

void StyleDialog(QWidget& dialog) {
    const DialogColours& c = Current();
    const QColor &kSurface = c.surface, &kField = c.field, &kBorder = c.border, &kText = c.text,
                 &kMuted = c.muted;
    QPalette p = dialog.palette();
    // The same colours go into all three groups, so a dialog looks the same with or without focus;
    // only the disabled group swaps text for the muted shade.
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
    // The families are tried in order, so a system without the first face falls back to the next
    // one it has.
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Droid Sans Fallback")});
    font.setPixelSize(12);
    dialog.setFont(font);
    // Each control gets its own sheet, for the reason given above kButtonSheet; only controls that
    // exist at this point are styled.
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        b->setStyleSheet(Sheet(kButtonSheet, c));
    for (QLineEdit* e : dialog.findChildren<QLineEdit*>()) e->setStyleSheet(Sheet(kEditSheet, c));
    for (QTabBar* t : dialog.findChildren<QTabBar*>()) t->setStyleSheet(Sheet(kTabSheet, c));
    // The style outlines a check box's square in a shade of the surface: a lighter surface
    // keeps the square visible on the dark one.
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
        // Each box gets a copy of the dialog palette with only Window and Base changed, so its
        // text keeps the dialog's colours.
        QPalette cp = p;
        cp.setColor(QPalette::Window, c.checkFrame);
        cp.setColor(QPalette::Base, c.checkBase);
        box->setPalette(cp);
    }
    // Group titles in the skin's gold.
    for (QGroupBox* g : dialog.findChildren<QGroupBox*>()) {
        QPalette gp = g->palette();
        gp.setColor(QPalette::WindowText, kGold);
        g->setPalette(gp);
        // Children of a group box would otherwise inherit the gold WindowText; resetting them to
        // the dialog palette keeps their labels in the text colour.
        for (QWidget* child : g->findChildren<QWidget*>()) child->setPalette(p);
    }
}

QFormLayout* MakeFormLayout(QWidget* parent) {
    auto* form = new QFormLayout(parent);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Fields widen with the dialog, except those whose size policy is fixed.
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
    // autoDefault follows default, so a non-default button does not take over Enter when it gets
    // the focus.
    button->setAutoDefault(isDefault);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QHBoxLayout* MakeFieldRow(QWidget* field, QWidget* beside) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // A stretch of 1 gives the field all the spare width; the control beside it keeps its size
    // hint.
    row->addWidget(field, 1);
    row->addWidget(beside);
    return row;
}

namespace {

// A label before a field that has a control beside it (MakeFieldRow) names the field: a screen
// reader then reads the field by its label, as it does for the plain rows.
void LabelFieldRows(QWidget& dialog) {
    for (QFormLayout* form : dialog.findChildren<QFormLayout*>())
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem* labelItem = form->itemAt(row, QFormLayout::LabelRole);
            QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
            auto* label = labelItem ? qobject_cast<QLabel*>(labelItem->widget()) : nullptr;
            // Only rows whose label has no buddy yet and whose field is a layout, as MakeFieldRow
            // builds, are handled here.
            if (!label || label->buddy() || !field || !field->layout())
                continue;
            // The first item is the field, because MakeFieldRow adds it before the control beside
            // it.
            if (QLayoutItem* first = field->layout()->itemAt(0); first && first->widget())
                label->setBuddy(first->widget());
        }
}

}  // namespace

void FinishDialog(QWidget& dialog, QLayout* content, QPushButton* first, QPushButton* second,
                  const QSize& size, const QMargins& margins, int spacing) {
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // The leading stretch pushes both buttons to the right.
    buttons->addStretch(1);
    buttons->addWidget(first);
    buttons->addWidget(second);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    layout->addLayout(content);
    // This stretch keeps the content at the top and the buttons at the bottom when the fixed size
    // leaves room.
    layout->addStretch(1);
    layout->addLayout(buttons);
    // Styling runs once the layout holds every control, so the per-control sheets reach them all.
    StyleDialog(dialog);
    dialog.setFixedSize(size);
    // LabelFieldRows runs after the content layout sits in the dialog's layout, so findChildren
    // finds its form layouts.
    LabelFieldRows(dialog);
}

}  // namespace ostra::ui
