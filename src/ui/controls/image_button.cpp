/*
 * Loads button pictures from form-stream data and paints picture buttons. The picture is stretched
 * over the button, or a plain rounded face stands in when the skin has none; the caption goes on
 * top, and a dotted frame when the button has focus. TuImageButton picks its picture from its
 * enabled, pressed and hover state, falling back to Picture, and treats transparent pixels of
 * Picture as outside the button. TCheckImageButton's Check state picks between its two pictures.
 * Both buttons let Enter press them.
 */
#include "ui/controls/image_button.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "platform/trace.h"

namespace ostra::ui {

bool ApplyPictureProperty(const QByteArray& name, const char* prefix, const FormValue& value,
                          TPicture& picture) {
    // Only the exact prefix plus ".Data" matches, so the "Picture" call never takes
    // "PictureHot.Data". A picture that fails to load is traced and leaves the current one
    // unchanged.
    if (name != QByteArray(prefix) + ".Data" || value.tag != ValueTag::vaBinary)
        return false;
    QString error;
    auto loaded = PictureFromData(value.bytes, &error);
    if (!loaded) {
        platform::Trace(
            QStringLiteral("picture %1 skipped: %2").arg(QString::fromLatin1(prefix), error));
        return false;
    }
    picture = *loaded;
    return true;
}

void PaintPictureButton(QAbstractButton* button, const TPicture& picture, const SkinFont& font,
                        bool pressed) {
    QPainter p(button);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = button->rect();
    if (!picture.IsEmpty()) {
        p.drawImage(r, picture.image);
    } else {
        // No picture in the skin: a plain face keeps the button visible and usable.
        QColor face = button->isEnabled() ? QColor(70, 88, 120) : QColor(90, 90, 90);
        if (pressed)
            face = face.darker(130);
        p.setPen(QColor(20, 24, 32));
        p.setBrush(face);
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    if (!button->text().isEmpty()) {
        p.setFont(font.font);
        QColor colour = ToQColor(font.colour);
        if (!button->isEnabled())
            colour.setAlphaF(0.45f);
        p.setPen(colour);
        p.drawText(r.translated(0, pressed ? 1 : 0), Qt::AlignCenter, button->text());
    }
    if (button->hasFocus()) {
        // The keyboard's place: a dotted frame inside the edge, light over dark so that it
        // shows on any artwork.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::NoBrush);
        // Example: on a 100 by 30 button the 1-pixel rectangle spans x 2 to 97 and y 2 to 27, two
        // pixels in from every edge. The black line goes first so the gaps between the white dots
        // show dark.
        const QRect frame = r.adjusted(2, 2, -3, -3);
        p.setPen(QPen(QColor(0, 0, 0, 200), 1, Qt::SolidLine));
        p.drawRect(frame);
        p.setPen(QPen(QColor(255, 255, 255), 1, Qt::DotLine));
        p.drawRect(frame);
    }
}

bool PressByKeyboard(QAbstractButton* button, QKeyEvent* event) {
    // Space is the toolkit's own; Enter presses a focused button as well.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // A disabled button still takes the key, so Enter does nothing there and goes no further.
    if (button->isEnabled())
        button->animateClick();
    event->accept();
    return true;
}

TuImageButton::TuImageButton(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    Font.font = font();
    connect(this, &QAbstractButton::clicked, this, [this] { Click(); });
}

bool TuImageButton::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    return ApplyPictureProperty(name, "Picture", value, Picture) ||
           ApplyPictureProperty(name, "PictureHot", value, PictureHot) ||
           ApplyPictureProperty(name, "PictureDown", value, PictureDown) ||
           ApplyPictureProperty(name, "PictureDisabled", value, PictureDisabled);
}

const TPicture& TuImageButton::CurrentPicture() const {
    // Returns a reference to one of its arguments, so no picture is copied.
    auto either = [](const TPicture& wanted, const TPicture& fallback) -> const TPicture& {
        return wanted.IsEmpty() ? fallback : wanted;
    };
    if (!isEnabled())
        return either(PictureDisabled, Picture);
    // A pressed button falls back to the hover picture, then to Picture.
    if (isDown())
        return either(PictureDown, either(PictureHot, Picture));
    if (hot_)
        return either(PictureHot, Picture);
    return Picture;
}

void TuImageButton::keyPressEvent(QKeyEvent* event) {
    if (!PressByKeyboard(this, event))
        QAbstractButton::keyPressEvent(event);
}

void TuImageButton::focusInEvent(QFocusEvent* event) {
    // Repaints so the focus frame appears or goes.
    QAbstractButton::focusInEvent(event);
    update();
}

void TuImageButton::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    update();
}

void TuImageButton::paintEvent(QPaintEvent*) {
    PaintPictureButton(this, CurrentPicture(), Font, isDown());
}

bool TuImageButton::hitButton(const QPoint& pos) const {
    if (!rect().contains(pos))
        return false;
    // Only Picture decides the shape, whichever picture is shown; a picture without an alpha
    // channel makes the whole rectangle count.
    const QImage& image = Picture.image;
    if (image.isNull() || !image.hasAlphaChannel())
        return true;
    // The button's shape is its picture: transparent pixels let the click through.
    const int x = pos.x() * image.width() / std::max(1, width());
    const int y = pos.y() * image.height() / std::max(1, height());
    return qAlpha(image.pixel(std::clamp(x, 0, image.width() - 1),
                              std::clamp(y, 0, image.height() - 1))) > 0;
}

void TuImageButton::enterEvent(QEnterEvent* event) {
    hot_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TuImageButton::leaveEvent(QEvent* event) {
    hot_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

QSize TuImageButton::sizeHint() const {
    return Picture.IsEmpty() ? QSize(75, 25) : Picture.image.size();
}

TCheckImageButton::TCheckImageButton(QWidget* parent) : QAbstractButton(parent) {
    Font.font = font();
    // Starts at the same 150 by 35 that sizeHint reports.
    resize(150, 35);
    connect(this, &QAbstractButton::clicked, this, [this] { Click(); });
}

bool TCheckImageButton::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    if (name == "Check") {
        auto b = BoolValue(value);
        if (!b)
            return false;
        SetCheck(*b);
        return true;
    }
    return ApplyPictureProperty(name, "Picture", value, Picture) ||
           ApplyPictureProperty(name, "PictureDisabled", value, PictureDisabled);
}

void TCheckImageButton::SetCheck(bool check) {
    const bool changed = check_ != check;
    check_ = check;
    update();
    // A screen reader announces the switch's new state.
    if (changed && QAccessible::isActive()) {
        QAccessible::State state;
        // The checked bit marks which state changed, not its new value.
        state.checked = true;
        QAccessibleStateChangeEvent event(this, state);
        QAccessible::updateAccessibility(&event);
    }
}

void TCheckImageButton::keyPressEvent(QKeyEvent* event) {
    if (!PressByKeyboard(this, event))
        QAbstractButton::keyPressEvent(event);
}

void TCheckImageButton::paintEvent(QPaintEvent*) {
    // Picture is shown only when the button is checked and enabled. Unchecked or disabled, it
    // shows PictureDisabled, or Picture if the skin gave none.
    const bool first = check_ && isEnabled();
    const TPicture& shown = first || PictureDisabled.IsEmpty() ? Picture : PictureDisabled;
    PaintPictureButton(this, shown, Font, isDown());
}

QSize TCheckImageButton::sizeHint() const {
    return QSize(150, 35);
}

}  // namespace ostra::ui
