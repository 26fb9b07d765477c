// Where a JSON text stops being JSON, as a person finds the place in an editor: the line and
// the column (both from 1, the column in characters) and what the parser missed. The launcher's
// trace, the operator's doctor and the reference services all say it the same way.
#pragma once

#include <QByteArray>
#include <QString>

namespace ostra::catalogue {

// Empty when `text` parses as a JSON document; otherwise "line L, column C: <what>".
QString JsonErrorText(const QByteArray& text);

// The line and column of a byte offset into UTF-8 text.
void LineAndColumn(const QByteArray& text, qint64 offset, int* line, int* column);

}  // namespace ostra::catalogue
