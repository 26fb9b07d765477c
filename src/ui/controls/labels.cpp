/*
 * Implements the skin's labels and pictures. SkinLabel maps the skin's alignment, layout,
 * word-wrap and transparency properties onto QLabel, and SkinImage holds a TPicture and places it
 * by its Stretch, Proportional and Center flags. TuLable and TuImage hand their press, move and
 * release events to a WindowDrag instead of the base class, and let the mouse through during
 * platform waits. SkinLoaded reads the fields that ApplySkinProperty set before it: it sizes an
 * AutoSize image and starts a movie for an animated picture.
 */
#include "ui/controls/labels.h"

#include <QBuffer>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>

#include "platform/wait_loop.h"
#include "ui/controls/image_button.h"

namespace ostra::ui {

// Starts from the widget's inherited font so the skin's Font edits a copy of it. Plain text keeps
// markup characters in a caption from being read as rich text, and top-left matches what Alignment
// and Layout fall back to.
SkinLabel::SkinLabel(QWidget* parent) : QLabel(parent) {
    Font.font = font();
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

bool SkinLabel::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    auto id = IdentValue(value);
    if (name == "Alignment" && id) {
        // Alignment sets only the horizontal part and keeps the vertical part Layout set, so the
        // two can come in either order. Any identifier but taCenter and taRightJustify gives left.
        const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
        if (*id == "taCenter")
            setAlignment(vertical | Qt::AlignHCenter);
        else if (*id == "taRightJustify")
            setAlignment(vertical | Qt::AlignRight);
        else
            setAlignment(vertical | Qt::AlignLeft);
        return true;
    }
    if (name == "Layout" && id) {
        // Layout mirrors Alignment for the vertical part: tlCenter and tlBottom map directly, and
        // anything else gives top.
        const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
        if (*id == "tlCenter")
            setAlignment(horizontal | Qt::AlignVCenter);
        else if (*id == "tlBottom")
            setAlignment(horizontal | Qt::AlignBottom);
        else
            setAlignment(horizontal | Qt::AlignTop);
        return true;
    }
    // Every branch needs the parsed value, so a known name with a value of the wrong kind falls
    // through and is refused.
    auto b = BoolValue(value);
    if (name == "WordWrap" && b) {
        setWordWrap(*b);
        return true;
    }
    if (name == "Transparent" && b) {
        Transparent = *b;
        // ColorChanged is called so that the background fill follows the new Transparent value at
        // once.
        ColorChanged();
        return true;
    }
    // Sizes are the skin's; a label never resizes itself to its text here.
    return (name == "AutoSize" && b) || name == "FocusControl" || name == "ShowAccelChar" ||
           name == "EllipsisPosition" || name == "GlowSize";
}

// Runs the base colour handling, then fills the background only when the label is not transparent.
void SkinLabel::ColorChanged() {
    SkinControl::ColorChanged();
    setAutoFillBackground(!Transparent);
}

TuLable::TuLable(QWidget* parent) : SkinLabel(parent) {
    // It only drags the window, which the player may do while the launcher waits.
    platform::LetMouseThroughDuringWaits(this);
}

// Like TuLable, the image only drags the window, so it stays usable during waits.
TuImage::TuImage(QWidget* parent) : SkinImage(parent) {
    platform::LetMouseThroughDuringWaits(this);
}

// None of the handlers call the QLabel ones, so the mouse does nothing on the caption except move
// the window.
void TuLable::mousePressEvent(QMouseEvent* event) {
    drag_.Press(this, event);
}
void TuLable::mouseMoveEvent(QMouseEvent* event) {
    drag_.Move(event);
}
void TuLable::mouseReleaseEvent(QMouseEvent*) {
    drag_.Release();
}

// SkinLabel's ColorChanged would do the same two steps, because Transparent is already false here.
TuInfLable::TuInfLable(QWidget* parent) : TuLable(parent) {
    Transparent = false;
    Color = clBlack;
    SkinControl::ColorChanged();
    setAutoFillBackground(true);
}

SkinImage::SkinImage(QWidget* parent) : QWidget(parent) {
    Font.font = font();
}

// A damaged Picture.Data makes ApplyPictureProperty return false, and the flag checks below then
// refuse the name.
bool SkinImage::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    TPicture picture;
    if (ApplyPictureProperty(name, "Picture", value, picture)) {
        SetPicture(picture);
        return true;
    }
    auto b = BoolValue(value);
    // A non-boolean value is accepted only for IncrementalDisplay, and without a repaint.
    if (!b)
        return name == "IncrementalDisplay";
    // Each known flag is stored and the control repainted. Transparent and IncrementalDisplay are
    // accepted without storing anything, and any other boolean property is refused.
    if (name == "Stretch")
        Stretch = *b;
    else if (name == "Center")
        Center = *b;
    else if (name == "Proportional")
        Proportional = *b;
    else if (name == "AutoSize")
        AutoSize = *b;
    else if (name != "Transparent" && name != "IncrementalDisplay")
        return false;
    update();
    return true;
}

// The QPointer turns null once the event loop deletes the movie. From then on paintEvent draws the
// still image.
void SkinImage::SetPicture(const TPicture& picture) {
    picture_ = picture;
    if (movie_)
        movie_->deleteLater();
    update();
}

void SkinImage::SkinLoaded() {
    // With AutoSize the control takes the picture's pixel size: a 120 × 40 PNG makes it 120 × 40
    // whatever size the skin gave it.
    if (AutoSize && !picture_.IsEmpty())
        resize(picture_.image.size());
    if (!picture_.animated)
        return;
    // Animated GIFs play, as the toolkit's image does once loaded.
    movieData_ = picture_.graphic;
    auto* buffer = new QBuffer(this);
    buffer->setData(movieData_);
    buffer->open(QIODevice::ReadOnly);
    movie_ = new QMovie(buffer, "gif", this);
    connect(movie_, &QMovie::frameChanged, this, [this] { update(); });
    movie_->start();
}

// Gives false for a still picture, or for a movie that is paused or stopped.
bool SkinImage::Animating() const {
    return movie_ && movie_->state() == QMovie::Running;
}

// Without Stretch the picture keeps its size, unless Proportional is set and it overflows; then it
// shrinks to fit. With Stretch it fills the control, or, with Proportional too, scales to the
// largest size of its shape that fits. Example: a 200 × 100 picture in a 100 × 100 control with
// Stretch and Proportional becomes 100 × 50, placed at (0, 25) with Center and at (0, 0) without.
QRect SkinImage::PictureRect() const {
    if (picture_.IsEmpty())
        return {};
    QSize size = picture_.image.size();
    if (Stretch) {
        // Stretch alone ignores Center, because the rectangle already fills the control.
        if (!Proportional)
            return rect();
        size.scale(this->size(), Qt::KeepAspectRatio);
    } else if (Proportional && (size.width() > width() || size.height() > height())) {
        size.scale(this->size(), Qt::KeepAspectRatio);
    }
    if (!Center)
        return QRect(QPoint(0, 0), size);
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

// An empty picture draws nothing, even while a movie exists. Smooth transform keeps scaled
// pictures from looking blocky.
void SkinImage::paintEvent(QPaintEvent*) {
    if (picture_.IsEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (movie_)
        p.drawImage(PictureRect(), movie_->currentImage());
    else
        p.drawImage(PictureRect(), picture_.image);
}

// As in TuLable, the mouse goes only to drag_.
void TuImage::mousePressEvent(QMouseEvent* event) {
    drag_.Press(this, event);
}
void TuImage::mouseMoveEvent(QMouseEvent* event) {
    drag_.Move(event);
}
void TuImage::mouseReleaseEvent(QMouseEvent*) {
    drag_.Release();
}

}  // namespace ostra::ui
