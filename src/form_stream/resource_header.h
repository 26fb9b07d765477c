// Binary form files as stored on disk: either the bare stream ("TPF0") or the stream behind a
// 16-bit resource header (FF 0A 00, the resource name, 16-bit flags, 32-bit size), as binary
// .dfm files are kept.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ostra::ui {

// The form stream inside `file`, with a resource header removed when there is one. Empty when
// the header is damaged or the file is neither kind; `error` says which.
std::optional<QByteArray> FormStreamFromFile(const QByteArray& file, QString* error = nullptr);

}  // namespace ostra::ui
