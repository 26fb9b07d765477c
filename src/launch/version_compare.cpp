/*
 * Compares two dotted version texts numerically, part by part, with unreadable parts ranking below
 * any number.
 */
#include "launch/version_compare.h"

#include <QStringList>

namespace ostra::launch {
namespace {

qint64 PartValue(const QString& part) {
    bool ok = false;
    const int value = part.toInt(&ok);
    // Text such as "beta", or a number beyond int range, fails toInt, so "1.beta" ranks below
    // "1.0".
    return ok ? value : -1;
}

}  // namespace

int CompareVersion(const QString& a, const QString& b) {
    const QStringList pa = a.split(u'.');
    const QStringList pb = b.split(u'.');
    if (pa.size() != pb.size())
        return kVersionPartCountsDiffer;
    for (qsizetype i = 0; i < pa.size(); ++i) {
        const qint64 x = PartValue(pa[i]), y = PartValue(pb[i]);
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

}  // namespace ostra::launch
