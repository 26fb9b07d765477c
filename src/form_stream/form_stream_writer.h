// Writes a component tree as a binary form stream ("TPF0"), each value with the tag it carries,
// so that a tree read from a stream is written back byte for byte.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "form_stream/form_value.h"

namespace ostra::ui {

// Empty when the tree cannot be stored (a name or short string over 255 bytes, an integer too
// wide for its tag, an empty class name, ...); `error` says which.
std::optional<QByteArray> WriteFormStream(const FormObject& root, QString* error = nullptr);

}  // namespace ostra::ui
