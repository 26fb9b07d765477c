// The prompt interface on Qt message boxes.
#pragma once

#include "core/prompt.h"

class QWidget;

namespace ostra::ui {

class QtPrompt : public core::IPrompt {
  public:
    explicit QtPrompt(QWidget* parent = nullptr) : parent_(parent) {}
    core::PromptAnswer MessageBox(const QString& title, const QString& text, core::PromptIcon icon,
                                  core::PromptButtons buttons) override;

  private:
    QWidget* parent_;
};

}  // namespace ostra::ui
