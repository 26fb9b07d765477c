// Compiles the readable form text ("object Name: TClass ... end") into a component tree. Takes
// what the reference converter prints and what a person writes by hand: UTF-8 text in quotes,
// any case for keywords, strings joined with "+", Null, and pictures from files beside the text
// (`Picture.Data = @'art/x.png'`). A string whose codes are all below 256 becomes an 8-bit
// string of those bytes, as the platform's converter makes it; any other string gets the tag
// the toolkit's writer would choose. Each integer gets the narrowest width.
#pragma once

#include <QByteArray>

#include <optional>

#include "form_stream/form_text_lexer.h"
#include "form_stream/form_value.h"

namespace ostra::ui {

struct FormParseOptions {
    // The folder that `@'path'` picture files are relative to; without it a picture file is an
    // error. A path must stay inside this folder (no absolute path, no "..").
    QString fileDir;
};

// Empty on a syntax error; `error` then gives its line, column and what was expected.
std::optional<FormObject> ParseFormText(const QByteArray& text, FormTextError* error = nullptr,
                                        const FormParseOptions& options = {});

}  // namespace ostra::ui
