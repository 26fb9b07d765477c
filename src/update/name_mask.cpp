/*
 * Matches names against Windows-style masks with a greedy scan that falls back to the last '*'
 * seen, comparing characters by case folding. MatchesMask adds a rule on top: a name without an
 * extension also matches a mask ending in ".*".
 */
#include "update/name_mask.h"

namespace ostra::update {
namespace {

bool Matches(QStringView name, QStringView mask) {
    qsizetype n = 0, m = 0;
    qsizetype starMask = -1, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == u'?' || QChar::toCaseFolded(mask[m].unicode()) ==
                                                       QChar::toCaseFolded(name[n].unicode()))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == u'*') {
            // Remembers the star and the name position, first letting the star match nothing.
            starMask = m++;
            starName = n;
        } else if (starMask >= 0) {
            // A mismatch after a star makes that star take one more name character, and the mask
            // restarts just past it.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*') ++m;
    return m == mask.size();
}

}  // namespace

bool MatchesMask(const QString& name, const QString& mask) {
    if (Matches(name, mask))
        return true;
    // A name without an extension counts as ending in an empty one: "readme" matches "*.*".
    if (mask.endsWith(QStringLiteral(".*"))) {
        // Only a dot in the last path part counts, so "dir.v2/readme" is treated as having no
        // extension and is tried as "dir.v2/readme.".
        const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
        if (name.indexOf(u'.', slash + 1) < 0)
            return Matches(QString(name + u'.'), mask);
    }
    return false;
}

}  // namespace ostra::update
