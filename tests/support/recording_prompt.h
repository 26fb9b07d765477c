// A prompt that answers boxes at once and remembers them, so no test waits on a modal box.
#pragma once

#include <QList>
#include <QString>

#include "view/prompt.h"

namespace ostra::test {

struct PromptRecord {
    QString title;
    QString text;
    core::PromptIcon icon;
    core::PromptButtons buttons;
};

class RecordingPrompt : public core::IPrompt {
  public:
    core::PromptAnswer MessageBox(const QString& title, const QString& text, core::PromptIcon icon,
                                  core::PromptButtons buttons) override {
        boxes.append({title, text, icon, buttons});
        return answer;
    }
    QList<PromptRecord> boxes;
    core::PromptAnswer answer = core::PromptAnswer::Ok;
};

}  // namespace ostra::test
