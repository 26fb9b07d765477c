// The prompt interface on Qt message boxes: the title, text, icon and buttons the controller
// asks for, the buttons labelled as the launcher's players know them.
#pragma once

#include <QPointer>
#include <QWidget>

#include "view/prompt.h"

namespace ostra::ui {

class QtPrompt : public view::IPrompt {
  public:
    explicit QtPrompt(QWidget* parent = nullptr) : parent_(parent) {}
    // Boxes open over this window (the main window, once it exists).
    void SetParent(QWidget* parent) { parent_ = parent; }
    view::PromptAnswer MessageBox(const QString& title, const QString& text, view::PromptIcon icon,
                                  view::PromptButtons buttons) override;

  private:
    QPointer<QWidget> parent_;
};

}  // namespace ostra::ui
