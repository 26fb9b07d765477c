// Reads a binary form stream ("TPF0") into a component tree. Every read is checked against the
// end of the stream and the nesting and size limits, so a truncated or damaged stream gives an
// error that says where, never a read outside the data.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "form_stream/form_value.h"

namespace ostra::ui {

inline constexpr char kFormSignature[] = "TPF0";

// The root object of the stream; bytes after it are ignored, as the toolkit's reader does.
// On failure the result is empty and `error` names the byte offset and what was being read.
std::optional<FormObject> ReadFormStream(const QByteArray& stream, QString* error = nullptr);

}  // namespace ostra::ui
