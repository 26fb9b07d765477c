// A prompt that answers boxes at once and remembers them, so no test waits on a modal box.
#pragma once

#include <QList>
#include <QString>

#include "view/prompt.h"

namespace ostra::test {

struct PromptRecord {
    QString title;
    QString text;
    view::PromptIcon icon;
    view::PromptButtons buttons;
};

class RecordingPrompt : public view::IPrompt {
  public:
    view::PromptAnswer MessageBox(const QString& title, const QString& text, view::PromptIcon icon,
                                  view::PromptButtons buttons) override {
        boxes.append({title, text, icon, buttons});
        return answer;
    }
    QList<PromptRecord> boxes;
    view::PromptAnswer answer = view::PromptAnswer::Ok;
};

}  // namespace ostra::test
