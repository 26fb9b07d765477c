/*
 * Implements the styled progress bar. Skin properties set its colours, range and position, and
 * SetRange and SetPosition keep min ≤ position ≤ max. paintEvent draws the background, a gradient
 * fill in proportion to the position, and a one-pixel border. The two bar classes add nothing to
 * it.
 */
#include "ui/controls/progress_bars.h"

#include <QAccessible>

#include <QLinearGradient>
#include <QPainter>

namespace ostra::ui {

StyledProgressBar::StyledProgressBar(QWidget* parent) : QWidget(parent) {
    Font.font = font();
}

bool StyledProgressBar::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    // Any colour-valued name under Colors. that is not listed is accepted and ignored. An unknown
    // colour name outside Colors. is refused.
    auto colour = ColourValue(value);
    if (colour) {
        if (name == "BackgroundColor") {
            BackgroundColor = *colour;
        } else if (name == "BorderColor") {
            BorderColor = *colour;
        } else if (name == "Color") {
            // The bar's own colour fills when no Colors pair is given.
            ColorFrom = ColorTo = *colour;
        } else if (name == "Colors.ColorFrom" || name == "Colors.Color") {
            ColorFrom = *colour;
        } else if (name == "Colors.ColorTo") {
            ColorTo = *colour;
        } else if (!name.startsWith("Colors.")) {
            return false;
        }
        update();
        return true;
    }
    auto number = IntValue(value);
    // Min and Max keep the range valid whichever comes first. From the default 0..100, Min = 150
    // gives 150..150, and a later Max = 300 gives 150..300.
    if (number && (name == "Position" || name == "Min" || name == "Max")) {
        if (name == "Position")
            SetPosition(*number);
        else if (name == "Min")
            SetRange(*number, std::max(*number, max_));
        else
            SetRange(std::min(min_, *number), *number);
        return true;
    }
    if (name == "Transparent") {
        auto b = BoolValue(value);
        if (!b)
            return false;
        Transparent = *b;
        update();
        return true;
    }
    // Style picks among the toolkit's drawings (solid, stepped, ...); one drawing serves here.
    return name == "Style" || name == "Steps" || name == "ShowBorder" || name == "Level0ColorTo";
}

// A maximum below the minimum shrinks the range to the single value minimum. The position is
// clamped into the new range.
void StyledProgressBar::SetRange(int minimum, int maximum) {
    min_ = minimum;
    max_ = std::max(minimum, maximum);
    position_ = std::clamp(position_, min_, max_);
    update();
}

// A position out of range is clamped: 120 on 0..100 becomes 100.
void StyledProgressBar::SetPosition(int position) {
    const int before = position_;
    position_ = std::clamp(position, min_, max_);
    update();
    // A screen reader follows the bar as it fills.
    if (position_ != before && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, position_);
        QAccessible::updateAccessibility(&event);
    }
}

void StyledProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect outer = rect();
    if (!Transparent)
        p.fillRect(outer, ToQColor(BackgroundColor));
    // The fill stays inside the one-pixel border, which is drawn last over it.
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    // Nothing is filled for an empty range or a position at the minimum. Width times offset is
    // taken in 64 bits: an inner width of 198 at 250 on 0..1000 fills 198 × 250 / 1000 = 49
    // pixels.
    if (max_ > min_ && position_ > min_ && inner.width() > 0) {
        const int filled = int(qint64(inner.width()) * (position_ - min_) / (max_ - min_));
        QRect bar(inner.topLeft(), QSize(filled, inner.height()));
        // The gradient spans the whole inner width, not just the filled part, so a half-full bar
        // shows only the first half of the colour run.
        QLinearGradient g(inner.topLeft(), inner.topRight());
        g.setColorAt(0, ToQColor(ColorFrom));
        g.setColorAt(1, ToQColor(ColorTo));
        p.fillRect(bar, g);
    }
    p.setPen(ToQColor(BorderColor));
    // A one-pixel pen's drawRect covers one pixel more than its rectangle, so the rectangle is
    // shrunk by one to stay inside the widget.
    p.drawRect(outer.adjusted(0, 0, -1, -1));
}

}  // namespace ostra::ui
