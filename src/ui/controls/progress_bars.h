// The styled progress bars: the current file's (TuCurProgressBar) and the whole run's
// (TuAllProgressBar). A border, a background unless transparent, and a filled part in one colour
// or a gradient of the Colors pair.
#pragma once

#include <QWidget>

#include "ui/skin/skin_control.h"

namespace ostra::ui {

class StyledProgressBar : public QWidget, public SkinControl {
    Q_OBJECT
  public:
    explicit StyledProgressBar(QWidget* parent = nullptr);
    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;

    void SetRange(int minimum, int maximum);
    void SetPosition(int position);
    int Minimum() const { return min_; }
    int Maximum() const { return max_; }
    int Position() const { return position_; }

    TColor BackgroundColor = 0x202020;
    TColor BorderColor = 0x606060;
    TColor ColorFrom = 0x00C0FF;  // the Colors pair; one colour when both are the same
    TColor ColorTo = 0x0080FF;
    bool Transparent = false;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int min_ = 0, max_ = 100, position_ = 0;
};

class TuCurProgressBar : public StyledProgressBar {
    Q_OBJECT
  public:
    using StyledProgressBar::StyledProgressBar;
};

class TuAllProgressBar : public StyledProgressBar {
    Q_OBJECT
  public:
    using StyledProgressBar::StyledProgressBar;
};

}  // namespace ostra::ui
