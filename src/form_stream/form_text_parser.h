// Compiles the readable form text ("object Name: TClass ... end") into a component tree. Takes
// what the reference converter prints and what a person writes by hand: UTF-8 text in quotes,
// any case for keywords, strings joined with "+". Each string gets the tag the toolkit's
// writer would choose, each integer the narrowest width.
#pragma once

#include <QByteArray>

#include <optional>

#include "form_stream/form_text_lexer.h"
#include "form_stream/form_value.h"

namespace ostra::ui {

// Empty on a syntax error; `error` then gives its line, column and what was expected.
std::optional<FormObject> ParseFormText(const QByteArray& text, FormTextError* error = nullptr);

}  // namespace ostra::ui
