/*
 * Converts between the operator's JSON configuration and the launcher record through the
 * appendix's field table. Each JSON member is looked up by name and stored through the field's
 * text or number member pointer, and the reverse walks the same table. Parsing collects every
 * problem instead of stopping at the first, and the record may be partly filled when it fails.
 */
#include "pack/config_json.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace ostra::pack {

bool ParseConfigJson(const QByteArray& json, appendix::TLauncherConfig& record,
                     QStringList& problems) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        problems << QStringLiteral("not valid JSON at offset %1: %2")
                        .arg(error.offset)
                        .arg(error.errorString());
        return false;
    }
    if (!doc.isObject()) {
        problems << QStringLiteral("the configuration must be a JSON object");
        return false;
    }
    const QJsonObject object = doc.object();
    // A bad member is reported and skipped, so one run lists the problems of every member.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const appendix::ConfigField* field = appendix::FindConfigField(it.key());
        if (!field) {
            problems << QStringLiteral("%1: unknown field").arg(it.key());
            continue;
        }
        // These two are in the field table, yet the configuration may not set them.
        if (it.key() == u"nSkinSize" || it.key() == u"nSkinOffset") {
            problems << QStringLiteral("%1: set by compose from --skin, not by the configuration")
                            .arg(it.key());
            continue;
        }
        if (field->text) {
            if (!it.value().isString())
                problems << QStringLiteral("%1: must be a string").arg(it.key());
            else
                record.*field->text = it.value().toString();
            continue;
        }
        // A non-number reads as NaN, and isDouble rejects it. Then 3.5 fails the trunc test, and
        // 3000000000 exceeds 2147483647, so both are refused.
        const double number = it.value().toDouble(std::nan(""));
        if (!it.value().isDouble() || std::trunc(number) != number ||
            number < std::numeric_limits<qint32>::min() ||
            number > std::numeric_limits<qint32>::max())
            problems << QStringLiteral("%1: must be a 32-bit integer").arg(it.key());
        else
            record.*field->number = qint32(number);
    }
    // The record-wide checks run even after member problems, on whatever fields were filled.
    problems << appendix::ConfigRecordProblems(record);
    return problems.isEmpty();
}

QJsonObject ConfigToJson(const appendix::TLauncherConfig& record) {
    QJsonObject object;
    for (const appendix::ConfigField& f : appendix::ConfigFields()) {
        if (f.text)
            object.insert(QLatin1String(f.name), record.*f.text);
        else
            object.insert(QLatin1String(f.name), record.*f.number);
    }
    return object;
}

}  // namespace ostra::pack
