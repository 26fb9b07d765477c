// Renders a component tree as the readable form text ("object Name: TClass ... end") in the
// layout of the reference converter: two-space indentation, quoted strings with #NNN escapes
// for everything outside printable ASCII, sets in [], binary data in {} lines of 32 bytes,
// collections as <item ... end>. Strings longer than 64 characters are wrapped with "+". The
// readable option gives the form people edit instead (see FormTextOptions).
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include "form_stream/form_value.h"

namespace ostra::ui {

struct FormTextOptions {
    // Decodes ANSI strings (tags 6 and 12) into characters; without it each byte is shown as
    // the character of the same number.
    QString (*decodeAnsi)(const QByteArray&) = nullptr;

    // The form people edit: characters inside quotes (#N only for control characters and for
    // bytes that are not characters of the code page), colours as $00BBGGRR, Null, and pictures
    // as files. What it prints compiles back to the same values.
    bool readable = false;
    // The characters of an 8-bit string's bytes in the code page, or nothing when some of them
    // are not characters of it: such a string shows its upper bytes as #N and compiles back to
    // the same bytes.
    std::function<std::optional<QString>(const QByteArray&)> codePage;
    // Where the bytes of a picture property go as a file: the path to print as @'path', or an
    // empty text to keep the bytes in the text.
    std::function<QString(const QByteArray& objectName, const QByteArray& property,
                          const QByteArray& data)>
        pictureFile;
};

// UTF-8 text, lines ending in "\n".
QByteArray PrintFormText(const FormObject& root, const FormTextOptions& options = {});

}  // namespace ostra::ui
