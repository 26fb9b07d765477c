// What every account form's model shares with the window bound to it: the window shows the
// model's fields and states, forwards the player's clicks (closing included: it calls the
// model's Close), and learns through the events when the model closes the form, moves the focus
// or changes a caption or a state.
#pragma once

#include <QString>

#include <functional>
#include <initializer_list>

#include "view/prompt.h"

namespace ostra::account {

struct TFormEvents {
    std::function<void()> closed;                       // hide the window
    std::function<void(const QString& control)> focus;  // focus the control of this name
    std::function<void()> changed;                      // read the fields and states again
};

class TFormModel {
  public:
    TFormEvents events;
    bool Showing = false;
    QString FocusControl;  // where the last refused check sent the focus

    // The host shows the form; the model only keeps track.
    void Shown() { Showing = true; }

  protected:
    explicit TFormModel(view::IPrompt& prompt) : prompt_(prompt) {}

    void Focus(const QString& control) {
        FocusControl = control;
        if (events.focus)
            events.focus(control);
    }
    void Changed() {
        if (events.changed)
            events.changed();
    }
    // Tells the window once, however often the form is closed.
    void Hide() {
        const bool wasShowing = Showing;
        Showing = false;
        if (wasShowing && events.closed)
            events.closed();
    }
    // A closing that empties `fields` and enables `buttons` first.
    void EmptyAndHide(std::initializer_list<QString*> fields,
                      std::initializer_list<bool*> buttons) {
        for (QString* field : fields) field->clear();
        for (bool* enabled : buttons) *enabled = true;
        Changed();
        Hide();
    }
    void Enable(bool& button) {
        button = true;
        Changed();
    }
    // An input check's box (OK, no icon); the focus goes to `control` when one is named.
    bool Refuse(const QString& title, const QString& text, const QString& control = {}) {
        prompt_.MessageBox(title, text, view::PromptIcon::None, view::PromptButtons::Ok);
        if (!control.isEmpty())
            Focus(control);
        return false;
    }
    void Inform(const QString& title, const QString& text) {
        prompt_.MessageBox(title, text, view::PromptIcon::Information, view::PromptButtons::Ok);
    }

    view::IPrompt& prompt_;
};

}  // namespace ostra::account
