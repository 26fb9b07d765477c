// Labels and pictures of the skin. TuLable (transparent) and TuInfLable (the status label,
// opaque black) are captions; TuImage shows a picture and animates GIFs. A press on any of the
// three drags the whole window, so the borderless launcher can be moved by its artwork.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "ui/controls/picture.h"
#include "ui/controls/window_drag.h"
#include "ui/skin/skin_control.h"

class QMovie;

namespace ostra::ui {

// A label as the toolkit has it: caption, alignment, layout, word wrap, transparency.
class SkinLabel : public QLabel, public SkinControl {
    Q_OBJECT
  public:
    explicit SkinLabel(QWidget* parent = nullptr);
    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;
    void ColorChanged() override;

    bool Transparent = true;
};

// Labels and images that drag their window.
class TuLable : public SkinLabel {
    Q_OBJECT
  public:
    explicit TuLable(QWidget* parent = nullptr);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    WindowDrag drag_;
};

class TuInfLable : public TuLable {
    Q_OBJECT
  public:
    explicit TuInfLable(QWidget* parent = nullptr);
};

// A picture: at its top-left corner, centred, or stretched (keeping its proportions when asked).
class SkinImage : public QWidget, public SkinControl {
    Q_OBJECT
  public:
    explicit SkinImage(QWidget* parent = nullptr);
    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;
    void SkinLoaded() override;

    void SetPicture(const TPicture& picture);
    const TPicture& Picture() const { return picture_; }
    bool Animating() const;
    // Where the picture is drawn inside the control.
    QRect PictureRect() const;

    bool Stretch = false, Center = false, Proportional = false, AutoSize = false;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    TPicture picture_;
    QByteArray movieData_;
    QPointer<QMovie> movie_;
};

class TuImage : public SkinImage {
    Q_OBJECT
  public:
    explicit TuImage(QWidget* parent = nullptr);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    WindowDrag drag_;
};

}  // namespace ostra::ui
