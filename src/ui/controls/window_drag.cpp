/*
 * Moves a borderless window by a press on one of its controls. Press hands the move to the window
 * system when it can; otherwise it keeps the window and the press offset, which Move uses until
 * Release.
 */
#include "ui/controls/window_drag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace ostra::ui {

void WindowDrag::Press(QWidget* control, QMouseEvent* event) {
    QWidget* window = control->window();
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    window_ = nullptr;
    if (window->windowHandle() && window->windowHandle()->startSystemMove())
        return;
    // No window manager to ask (offscreen, some Wayland set-ups): follow the mouse ourselves.
    window_ = window;
    // For example, a press at (500,300) on a window at (420,280) keeps (80,20), so the mouse at
    // (510,310) puts the window at (430,290).
    offset_ = event->globalPosition().toPoint() - window->pos();
}

void WindowDrag::Move(QMouseEvent* event) {
    if (window_ && event->buttons() != Qt::NoButton)
        window_->move(event->globalPosition().toPoint() - offset_);
}

void WindowDrag::Release() {
    window_ = nullptr;
}

}  // namespace ostra::ui
