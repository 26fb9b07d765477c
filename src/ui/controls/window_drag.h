// Dragging a borderless window by one of its controls: the window manager moves it when it can
// (an interactive move, as the caption would); otherwise the control follows the mouse itself.
#pragma once

#include <QPoint>
#include <QPointer>

class QMouseEvent;
class QWidget;

namespace ostra::ui {

class WindowDrag {
  public:
    // A press on `control`: start moving its window.
    void Press(QWidget* control, QMouseEvent* event);
    void Move(QMouseEvent* event);
    void Release();

  private:
    QPointer<QWidget> window_;
    QPoint offset_;
};

}  // namespace ostra::ui
