// The launcher's dialogs in the skin's colours: the server tree's background as their surface,
// the account edit's background as their fields and its text colour as their text.
#pragma once

#include "ui/forms/form_style.h"

namespace ostra::ui {

class TuCustomForm;

// The default skin's look where the skin gives none of these colours.
DialogColours DialogColoursOfSkin(const TuCustomForm& form);

}  // namespace ostra::ui
