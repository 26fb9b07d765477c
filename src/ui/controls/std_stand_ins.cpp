/*
 * Implements simple versions of further standard controls a skin may hold. Bevels and shapes draw
 * themselves with QPainter from the few properties they keep. The group box, scroll box, memo,
 * list box, radio button, speed button and bitmap button map their main properties onto the
 * matching Qt widget. Each ApplySkinProperty returns true for what it applied and for the names
 * Inert lists, and false for other names or for values of the wrong kind. The two glyph buttons
 * gather Glyph.Data and NumGlyphs into glyph_ and show the glyph only in SkinLoaded.
 */
#include "ui/controls/std_stand_ins.h"

#include <QPainter>

#include "ui/controls/picture.h"

namespace ostra::ui {

namespace {

// The texts of a TStrings property ("Lines.Strings", "Items.Strings"): a list of strings.
std::optional<QStringList> Strings(const FormValue& value) {
    // An item that is not text rejects the whole list, so a partly readable list never replaces
    // the current lines.
    if (value.tag != ValueTag::vaList)
        return std::nullopt;
    QStringList lines;
    for (const FormValue& item : value.list) {
        auto text = TextValue(item);
        if (!text)
            return std::nullopt;
        lines << *text;
    }
    return lines;
}

// The glyph properties of the speed and bitmap buttons; NumGlyphs may follow Glyph.Data.
bool ApplyGlyphProperty(SkinGlyph& glyph, const QByteArray& name, const FormValue& value) {
    // Glyph.Data carries no class name, so it is read as a bitmap property. Only the decoded image
    // is kept, and damaged data is refused, leaving the old glyph.
    if (name == "Glyph.Data") {
        if (value.tag != ValueTag::vaBinary)
            return false;
        auto picture = PictureFromData(value.bytes, nullptr, PictureHolder::Bitmap);
        if (!picture)
            return false;
        glyph.image = picture->image;
        return true;
    }
    if (name == "NumGlyphs") {
        auto n = IntValue(value);
        // Counts outside 1..4 are refused and the count stays as it was.
        if (!n || *n < 1 || *n > 4)
            return false;
        glyph.count = *n;
        return true;
    }
    return false;
}

// A glyph of several states side by side shows its first, as for an enabled button.
void ShowGlyph(QAbstractButton& button, const SkinGlyph& glyph) {
    if (glyph.image.isNull())
        return;
    // The strip is cut into count equal widths, dropping any remainder, and the leftmost is used:
    // a 64 × 16 glyph with NumGlyphs 4 shows its first 16 × 16 cell.
    const QImage first =
        glyph.image.copy(0, 0, glyph.image.width() / glyph.count, glyph.image.height());
    button.setIcon(QIcon(QPixmap::fromImage(first)));
    // The icon size is the cell's own, so the glyph is not scaled.
    button.setIconSize(first.size());
}

// Properties of these controls that change nothing in a stand-in.
bool Inert(const QByteArray& name, std::initializer_list<const char*> names) {
    // Each listed name is compared exactly, and the value is never looked at.
    for (const char* n : names)
        if (name == n)
            return true;
    return false;
}

}  // namespace

SkinBevel::SkinBevel(QWidget* parent) : QWidget(parent) {
    Font.font = font();
    // Mouse events pass through to whatever lies beneath, since the bevel only decorates.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool SkinBevel::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    // Shape keeps the identifier as given. Style keeps only whether it is bsRaised, so any other
    // style draws lowered.
    if (name == "Shape" || name == "Style") {
        auto id = IdentValue(value);
        if (!id)
            return false;
        if (name == "Shape")
            Shape = *id;
        else
            Raised = *id == "bsRaised";
        update();
        return true;
    }
    return false;
}

void SkinBevel::paintEvent(QPaintEvent*) {
    if (Shape == "bsSpacer")
        return;
    QPainter p(this);
    const QColor dark(0xA0, 0xA0, 0xA0), light(Qt::white);
    // A raised bevel draws the light line first (top or left) and the dark one second; a lowered
    // bevel swaps them.
    const QColor first = Raised ? light : dark, second = Raised ? dark : light;
    // Shrinking by one keeps the lines inside the widget. Bottom and right lines step in one pixel
    // more, so their second line, shifted by one, still fits.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    auto line = [&](QPoint a, QPoint b, QPoint shift) {
        p.setPen(first);
        p.drawLine(a, b);
        p.setPen(second);
        p.drawLine(a + shift, b + shift);
    };
    if (Shape == "bsTopLine")
        line(r.topLeft(), r.topRight(), {0, 1});
    else if (Shape == "bsBottomLine")
        line(r.bottomLeft() - QPoint(0, 1), r.bottomRight() - QPoint(0, 1), {0, 1});
    else if (Shape == "bsLeftLine")
        line(r.topLeft(), r.bottomLeft(), {1, 0});
    else if (Shape == "bsRightLine")
        line(r.topRight() - QPoint(1, 0), r.bottomRight() - QPoint(1, 0), {1, 0});
    else {  // bsBox and bsFrame
        // Any other shape, bsBox and bsFrame among them, draws two rectangles one pixel apart, so
        // the two colours form the edge.
        p.setPen(first);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(second);
        p.drawRect(r.adjusted(1, 1, 0, 0));
    }
}

SkinShape::SkinShape(QWidget* parent) : QWidget(parent) {
    Font.font = font();
}

bool SkinShape::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    // Only bsClear and psClear turn the brush or pen off; any other style leaves it on and solid.
    if (name == "Shape" || name == "Brush.Style" || name == "Pen.Style") {
        auto id = IdentValue(value);
        if (!id)
            return false;
        if (name == "Shape")
            Shape = *id;
        else if (name == "Brush.Style")
            BrushClear = *id == "bsClear";
        else
            PenClear = *id == "psClear";
    } else if (name == "Brush.Color" || name == "Pen.Color") {
        auto c = ColourValue(value);
        if (!c)
            return false;
        (name == "Brush.Color" ? BrushColor : PenColor) = *c;
    } else if (name == "Pen.Width") {
        auto w = IntValue(value);
        // Widths outside 0..100 are refused. Width 0 draws no outline.
        if (!w || *w < 0 || *w > 100)
            return false;
        PenWidth = *w;
    } else {
        // Pen.Mode is accepted and ignored. Other names are refused, and then no repaint happens.
        return Inert(name, {"Pen.Mode"});
    }
    update();
    return true;
}

void SkinShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(PenClear || PenWidth == 0 ? QPen(Qt::NoPen) : QPen(ToQColor(PenColor), PenWidth));
    p.setBrush(BrushClear ? QBrush(Qt::NoBrush) : QBrush(ToQColor(BrushColor)));
    // The rectangle is inset by half the pen width so a wide outline, centred on its path, stays
    // inside the widget. Width 4 in a 100 × 60 control gives a 96 × 56 rectangle at (2, 2).
    QRectF r =
        QRectF(rect()).adjusted(PenWidth / 2.0, PenWidth / 2.0, -PenWidth / 2.0, -PenWidth / 2.0);
    // Square and circle shapes take the shorter side, centred: the 96 × 56 rectangle becomes 56 ×
    // 56 at x = 22.
    if (Shape == "stSquare" || Shape == "stRoundSquare" || Shape == "stCircle") {
        const double side = std::min(r.width(), r.height());
        r = QRectF(r.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    }
    // Rounded shapes use a quarter of the shorter side as both radii. Any other shape name,
    // stRectangle among them, draws a plain rectangle.
    if (Shape == "stEllipse" || Shape == "stCircle")
        p.drawEllipse(r);
    else if (Shape == "stRoundRect" || Shape == "stRoundSquare")
        p.drawRoundedRect(r, std::min(r.width(), r.height()) / 4,
                          std::min(r.width(), r.height()) / 4);
    else
        p.drawRect(r);
}

SkinGroupBox::SkinGroupBox(QWidget* parent) : QGroupBox(parent) {
    Font.font = font();
}

// Only Caption is applied, as the box title; a value that is not text is refused.
bool SkinGroupBox::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    if (name == "Caption") {
        auto t = TextValue(value);
        if (!t)
            return false;
        setTitle(*t);
        return true;
    }
    return false;
}

SkinScrollBox::SkinScrollBox(QWidget* parent) : QWidget(parent) {
    Font.font = font();
}

// Scroll bar sub-properties and the two listed names are accepted without the value being read.
bool SkinScrollBox::ApplySkinProperty(const QByteArray& name, const FormValue&) {
    return name.startsWith("HorzScrollBar.") || name.startsWith("VertScrollBar.") ||
           Inert(name, {"BorderStyle", "AutoScroll"});
}

SkinMemo::SkinMemo(QWidget* parent) : QPlainTextEdit(parent) {
    Font.font = font();
}

bool SkinMemo::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    // Lines are joined with newlines into the text.
    if (name == "Lines.Strings") {
        auto lines = Strings(value);
        if (!lines)
            return false;
        setPlainText(lines->join(u'\n'));
        return true;
    }
    if (name == "ReadOnly" || name == "WordWrap") {
        auto b = BoolValue(value);
        if (!b)
            return false;
        if (name == "ReadOnly")
            setReadOnly(*b);
        else
            setLineWrapMode(*b ? WidgetWidth : NoWrap);
        return true;
    }
    return Inert(
        name, {"ScrollBars", "BorderStyle", "MaxLength", "Alignment", "WantReturns", "WantTabs"});
}

SkinListBox::SkinListBox(QWidget* parent) : QListWidget(parent) {
    Font.font = font();
}

bool SkinListBox::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    if (name == "Items.Strings") {
        auto items = Strings(value);
        if (!items)
            return false;
        // The list is cleared first, so the items replace any present ones instead of adding to
        // them.
        clear();
        addItems(*items);
        return true;
    }
    return Inert(name, {"ItemHeight", "BorderStyle", "Style", "Sorted", "Columns"});
}

SkinRadioButton::SkinRadioButton(QWidget* parent) : QRadioButton(parent) {
    Font.font = font();
}

bool SkinRadioButton::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    if (name == "Checked") {
        auto b = BoolValue(value);
        if (!b)
            return false;
        setChecked(*b);
        return true;
    }
    return Inert(name, {"Alignment", "WordWrap"});
}

SkinSpeedButton::SkinSpeedButton(QWidget* parent) : QToolButton(parent) {
    Font.font = font();
    // Text sits beside the glyph icon.
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

bool SkinSpeedButton::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    if (ApplyGlyphProperty(glyph_, name, value))
        return true;
    if (name == "Flat") {
        auto b = BoolValue(value);
        if (!b)
            return false;
        // Flat maps to auto-raise, which draws the button frame only under the mouse.
        setAutoRaise(*b);
        return true;
    }
    if (name == "Down") {
        auto b = BoolValue(value);
        if (!b)
            return false;
        // setChecked does nothing on a button that is not checkable, so Down makes it checkable
        // first; Down = false still leaves it checkable.
        setCheckable(true);
        setChecked(*b);
        return true;
    }
    return Inert(name, {"GroupIndex", "AllowAllUp", "Layout", "Spacing", "Margin", "Transparent"});
}

SkinBitBtn::SkinBitBtn(QWidget* parent) : QPushButton(parent) {
    Font.font = font();
}

// Because the glyph is shown here and not when Glyph.Data arrives, a NumGlyphs that comes later
// still sets the cell width.
void SkinBitBtn::SkinLoaded() {
    ShowGlyph(*this, glyph_);
}

// The speed button shows its glyph here for the same reason as the bitmap button.
void SkinSpeedButton::SkinLoaded() {
    ShowGlyph(*this, glyph_);
}

bool SkinBitBtn::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    if (ApplyGlyphProperty(glyph_, name, value))
        return true;
    // Only the glyph is applied. Kind, layout and dialog-result properties are accepted without
    // effect.
    return Inert(name, {"Kind", "Layout", "Spacing", "Margin", "ModalResult", "Default", "Cancel",
                        "Style", "WordWrap"});
}

}  // namespace ostra::ui
