// The push button of the phone-code login (TuPhoneBtn) and the toolkit's standard controls a
// skin may hold: panels, labels, images, buttons, edits and check boxes.
#pragma once

#include <QCheckBox>
#include <QPushButton>
#include <QWidget>

#include <functional>

#include "ui/controls/edits.h"
#include "ui/controls/labels.h"
#include "ui/skin/skin_control.h"

namespace ostra::ui {

class SkinPushButton : public QPushButton, public SkinControl {
    Q_OBJECT
  public:
    explicit SkinPushButton(QWidget* parent = nullptr);
    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;
};

// The phone-code button; OnMouseDown is bound by the program.
class TuPhoneBtn : public SkinPushButton {
    Q_OBJECT
  public:
    using SkinPushButton::SkinPushButton;
    std::function<void(Qt::MouseButton)> OnMouseDown;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class SkinPanel : public QWidget, public SkinControl {
    Q_OBJECT
  public:
    explicit SkinPanel(QWidget* parent = nullptr);
    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;
};

class SkinCheckBox : public QCheckBox, public SkinControl {
    Q_OBJECT
  public:
    explicit SkinCheckBox(QWidget* parent = nullptr);
    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;
};

}  // namespace ostra::ui
