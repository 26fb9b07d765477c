/*
 * Derives the dialogs' three colours from the first server tree and the first account edit found
 * anywhere in the form, keeping the default for any colour the skin leaves unset or fully
 * transparent.
 */
#include "ui/skin/skin_dialog_colours.h"

#include "ui/controls/edits.h"
#include "ui/controls/forms.h"
#include "ui/controls/tree_view.h"

namespace ostra::ui {

DialogColours DialogColoursOfSkin(const TuCustomForm& form) {
    const DialogColours fallback;
    QColor surface = fallback.surface, field = fallback.field, text = fallback.text;
    if (auto* tree = form.findChild<TuTreeView*>(); tree && tree->ColorSet)
        surface = ToQColor(tree->Color);
    if (auto* edit = form.findChild<TuIDEdit*>()) {
        if (edit->ColorSet)
            field = ToQColor(edit->Color);
        // The text colour is taken from the edit's font whether or not the skin set a background
        // colour on the edit.
        text = ToQColor(edit->Font.colour);
    }
    for (QColor* c : {&surface, &field, &text})
        if (c->alpha() == 0)  // clNone: nothing to take
            *c = c == &surface ? fallback.surface : c == &field ? fallback.field : fallback.text;
    // When nothing differs from the defaults, the defaults themselves are returned rather than
    // being derived again through From.
    if (surface == fallback.surface && field == fallback.field && text == fallback.text)
        return fallback;
    return DialogColours::From(surface, field, text);
}

}  // namespace ostra::ui
