// The prompt interface: the controller's only way to ask or tell the player something in a modal
// box. The windows implement it with message boxes; tests answer it with a recorder, so no test
// ever waits on a box.
#pragma once

#include <QString>

namespace ostra::view {

enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

class IPrompt {
  public:
    virtual ~IPrompt() = default;
    virtual PromptAnswer MessageBox(const QString& title, const QString& text, PromptIcon icon,
                                    PromptButtons buttons) = 0;
};

}  // namespace ostra::view
