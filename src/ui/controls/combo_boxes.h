// The server and resolution combo boxes. OnChange reports the player's choice (never the
// program's). The resolution list draws a one-pixel frame and its ButtonPicture over the arrow
// when the 3D look is off.
#pragma once

#include <QComboBox>

#include <functional>

#include "ui/controls/picture.h"
#include "ui/skin/skin_control.h"

namespace ostra::ui {

class SkinComboBox : public QComboBox, public SkinControl {
    Q_OBJECT
  public:
    explicit SkinComboBox(QWidget* parent = nullptr);
    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;
    void ColorChanged() override;
    void FontChanged() override;

    std::function<void(int)> OnChange;
    bool Ctl3D = true;

  private:
    int itemIndex_ = -1;  // ItemIndex comes before Items.Strings in the toolkit's streams
    // The drop-down list is a window of its own, which takes no colours from the box: it gets
    // the skin's, so a dark skin has a dark list.
    void ColourPopup();
};

class TuServerCombobox : public SkinComboBox {
    Q_OBJECT
  public:
    using SkinComboBox::SkinComboBox;
};

class TuResolutionCombobox : public SkinComboBox {
    Q_OBJECT
  public:
    using SkinComboBox::SkinComboBox;
    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;

    // Opens the list when it is closed and closes it when it is open.
    void ToggleDropDown();
    bool DroppedDown() const { return dropped_; }

    // The launcher carries no picture of its own for the arrow; only a skin's shows.
    TPicture FButtonPicture;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showPopup() override;
    void hidePopup() override;

  private:
    bool dropped_ = false;
};

}  // namespace ostra::ui
