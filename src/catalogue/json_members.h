// Reading the members of the list service's JSON objects: numbers as 32-bit integers the way the
// catalogue stores them, texts as they are. A list comes from outside, so any number may stand
// where an integer is expected.
#pragma once

#include <QJsonObject>
#include <QString>

#include <cmath>
#include <limits>

namespace ostra::catalogue {

// The member as an integer: the fraction dropped; 0 when it is missing, not a number, or too
// large for 32 bits (a conversion of such a number would be undefined).
inline qint32 JsonInt(const QJsonObject& o, const char* key) {
    const double value = std::trunc(o.value(QLatin1String(key)).toDouble());
    if (!(value >= std::numeric_limits<qint32>::min() &&
          value <= std::numeric_limits<qint32>::max()))
        return 0;
    return qint32(value);
}

inline QString JsonText(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

}  // namespace ostra::catalogue
