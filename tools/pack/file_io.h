// Whole-file reads and an all-or-nothing write for the operator's tool.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ostra::pack {

std::optional<QByteArray> ReadWholeFile(const QString& path, QString* error);
// Writes through a temporary file in the same folder and renames it, so a failed write leaves
// nothing (and an existing file unchanged).
bool WriteWholeFile(const QString& path, const QByteArray& bytes, bool executable, QString* error);

}  // namespace ostra::pack
