/*
 * Builds compact JSON text by appending to one string. Each member adds its quoted name, a colon
 * and its value, with a comma before every member but the first.
 */
#include "launch/compact_json.h"

namespace ostra::launch {

QString CompactJsonString(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (QChar c : text) {
        if (c == u'"')
            out += QStringLiteral("\\\"");
        else if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c.unicode() == 0)
            out += QStringLiteral("\\u0000");
        else
            out += c;
    }
    out += u'"';
    return out;
}

void CompactJsonObject::AddName(const QString& name) {
    if (!members_.isEmpty())
        members_ += u',';
    members_ += CompactJsonString(name);
    members_ += u':';
}

void CompactJsonObject::AddNumber(const QString& name, qint64 value) {
    AddName(name);
    members_ += QString::number(value);
}

void CompactJsonObject::AddString(const QString& name, const QString& value) {
    AddName(name);
    members_ += CompactJsonString(value);
}

}  // namespace ostra::launch
