#include "catalogue/json_error_text.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace ostra::catalogue {

void LineAndColumn(const QByteArray& text, qint64 offset, int* line, int* column) {
    offset = qBound<qint64>(0, offset, text.size());
    *line = 1;
    *column = 1;
    for (qint64 i = 0; i < offset; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            ++*line;
            *column = 1;
        } else if ((byte & 0xC0) != 0x80) {  // continuation bytes belong to the character before
            ++*column;
        }
    }
}

QString JsonErrorText(const QByteArray& text) {
    QJsonParseError error{};
    QJsonDocument::fromJson(text, &error);
    if (error.error == QJsonParseError::NoError)
        return {};
    int line = 0, column = 0;
    // The parser's offset lies just past the character it could not take; point at that one.
    LineAndColumn(text, error.offset - 1, &line, &column);
    return QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(error.errorString());
}

}  // namespace ostra::catalogue
