// Renders a component tree as the readable form text ("object Name: TClass ... end") in the
// layout of the reference converter: two-space indentation, quoted strings with #NNN escapes
// for everything outside printable ASCII, sets in [], binary data in {} lines of 32 bytes,
// collections as <item ... end>. Strings longer than 64 characters are wrapped with "+".
#pragma once

#include <QByteArray>

#include "form_stream/form_value.h"

namespace ostra::ui {

struct FormTextOptions {
    // Decodes ANSI strings (tags 6 and 12) into characters; without it each byte is shown as
    // the character of the same number.
    QString (*decodeAnsi)(const QByteArray&) = nullptr;
};

// UTF-8 text, lines ending in "\n".
QByteArray PrintFormText(const FormObject& root, const FormTextOptions& options = {});

}  // namespace ostra::ui
