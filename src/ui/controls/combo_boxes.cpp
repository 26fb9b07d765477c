/*
 * Applies form-stream properties to skinned combo boxes and keeps their drop-down list in the
 * skin's colours. ItemIndex can arrive before the entries, so the index is remembered and applied
 * again after Items.Strings refills the box. A colour or font change restyles the box and then
 * recolours the popup from the box's palette. The resolution box tracks whether its list is open
 * through its showPopup and hidePopup overrides. When Ctl3D is off it paints its own frame and
 * arrow picture.
 */
#include "ui/controls/combo_boxes.h"

#include <QAbstractItemView>
#include <QPainter>

#include "ui/controls/image_button.h"

namespace ostra::ui {

SkinComboBox::SkinComboBox(QWidget* parent) : QComboBox(parent) {
    Font.font = font();
    // activated is emitted only for a user's choice, so clear, addItems and setCurrentIndex here
    // never call OnChange.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (OnChange)
            OnChange(index);
    });
}

bool SkinComboBox::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    if (name == "Items.Strings") {
        if (value.tag != ValueTag::vaList)
            return false;
        // All entries are converted before the box is touched, so a non-text entry rejects the
        // property and leaves the old entries in place.
        QStringList items;
        for (const FormValue& v : value.list) {
            auto t = TextValue(v);
            if (!t)
                return false;
            items << *t;
        }
        clear();
        addItems(items);
        setCurrentIndex(itemIndex_);
        return true;
    }
    if (name == "ItemIndex") {
        auto i = IntValue(value);
        if (!i)
            return false;
        itemIndex_ = *i;
        setCurrentIndex(*i);
        return true;
    }
    if (name == "Ctl3D") {
        auto b = BoolValue(value);
        if (!b)
            return false;
        Ctl3D = *b;
        update();
        return true;
    }
    // Bevels and the drawing style belong to the Windows control; the list looks the same here.
    return name == "BevelInner" || name == "BevelKind" || name == "BevelOuter" || name == "Style" ||
           name == "ItemHeight" || name == "DropDownCount" || name == "Sorted" ||
           name == "AutoComplete" || name == "AutoDropDown";
}

void SkinComboBox::ColorChanged() {
    QPalette p = palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
        p.setColor(role, ToQColor(Color));
    setPalette(p);
    ColourPopup();
}

void SkinComboBox::FontChanged() {
    SkinControl::FontChanged();
    ColourPopup();
}

void SkinComboBox::ColourPopup() {
    QPalette p = palette();
    const QColor base = p.color(QPalette::Base);
    const QColor text = p.color(QPalette::Text);
    // The chosen entry is marked in a shade of the list's own colour.
    const QColor marked = base.lightness() < 128 ? base.lighter(250) : base.darker(130);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, marked);
        p.setColor(group, QPalette::HighlightedText, text);
    }
    QAbstractItemView* list = view();
    list->setPalette(p);
    // The frame around the list.
    if (QWidget* frame = list->parentWidget())
        frame->setPalette(p);
}

bool TuResolutionCombobox::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    if (ApplyPictureProperty(name, "ButtonPicture", value, FButtonPicture)) {
        update();
        return true;
    }
    return SkinComboBox::ApplySkinProperty(name, value);
}

void TuResolutionCombobox::ToggleDropDown() {
    if (dropped_)
        hidePopup();
    else
        showPopup();
}

void TuResolutionCombobox::showPopup() {
    dropped_ = true;
    QComboBox::showPopup();
}

void TuResolutionCombobox::hidePopup() {
    dropped_ = false;
    QComboBox::hidePopup();
}

void TuResolutionCombobox::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    if (Ctl3D)
        return;
    QPainter p(this);
    p.setPen(QColor(0x7F, 0x9D, 0xB9));  // $B99D7F
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!FButtonPicture.IsEmpty()) {
        const QRect r = rect();
        // Example: a 120 by 24 box gets the picture at x 101 to 118 and y 1 to 22, which leaves
        // the frame's right column and its top and bottom rows uncovered.
        p.drawImage(QRect(r.right() - 18, r.top() + 1, 18, r.height() - 2), FButtonPicture.image);
    }
}

}  // namespace ostra::ui
