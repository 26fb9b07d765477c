// Picture buttons: TuImageButton shows one picture per state (normal, hot, pressed, disabled)
// and takes clicks only on its picture's opaque pixels, as a shape button does; its caption is
// drawn over the picture. TCheckImageButton is a two-state picture button.
#pragma once

#include <QAbstractButton>

#include "ui/controls/picture.h"
#include "ui/skin/skin_control.h"

namespace ostra::ui {

// Reads "<Prefix>.Data" into `picture`; false when the name is another property or the data is
// damaged (the picture then stays as it was).
bool ApplyPictureProperty(const QByteArray& name, const char* prefix, const FormValue& value,
                          TPicture& picture);

class TuImageButton : public QAbstractButton, public SkinControl {
    Q_OBJECT
  public:
    explicit TuImageButton(QWidget* parent = nullptr);

    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;

    TPicture Picture, PictureHot, PictureDown, PictureDisabled;

    // The picture the button shows in its present state.
    const TPicture& CurrentPicture() const;

  protected:
    // The button's own action, after the click signal has reached its listeners.
    virtual void Click() {}

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    QSize sizeHint() const override;

    bool hot_ = false;
};

class TCheckImageButton : public QAbstractButton, public SkinControl {
    Q_OBJECT
  public:
    explicit TCheckImageButton(QWidget* parent = nullptr);

    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;

    bool Check() const { return check_; }
    void SetCheck(bool check);

    // Checked: Picture; not checked, or disabled: PictureDisabled.
    TPicture Picture, PictureDisabled;

  protected:
    virtual void Click() {}
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QSize sizeHint() const override;

  private:
    bool check_ = false;
};

// Paints a picture button: the picture stretched over the button, or a plain face when there
// is none, and the caption centred over it; a dotted frame when it has the keyboard focus.
void PaintPictureButton(QAbstractButton* button, const TPicture& picture, const SkinFont& font,
                        bool pressed);
// Enter on a focused picture button presses it; false for other keys (left to the toolkit).
bool PressByKeyboard(QAbstractButton* button, QKeyEvent* event);

}  // namespace ostra::ui
