#include "devserver/mod_list_substitution.h"

#include <QHash>
#include <QList>

#include <algorithm>

#include "catalogue/mod_info.h"
#include "platform/ansi_text.h"

namespace ostra::devserver {
namespace {

// True when the UTF-8 bytes of `text` pass through the code page unchanged, allowing one lone
// lead byte at the end (the next character will complete it).
bool SurvivesCodePage(const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (platform::ToAnsi(platform::FromAnsi(bytes)) == bytes)
        return true;
    bytes += 'A';  // a trail byte that pairs with any lead
    return platform::ToAnsi(platform::FromAnsi(bytes)) == bytes;
}

}  // namespace

QByteArray SubstitutedModListBody(const QString& json) {
    QHash<char16_t, QList<char16_t>> substitutes;
    for (const catalogue::ModListSubstitution& s : catalogue::ModListSubstitutions())
        if (!substitutes.contains(s.plain))  // 'g' and 'c' also have a second row
            substitutes.insert(s.plain, {s.codes[0], s.codes[1], s.codes[2], s.codes[3]});

    QString substituted;
    int turn = 0;
    for (QChar c : json) {
        QList<char16_t> candidates = substitutes.value(c.unicode());
        // Rotate through the four, as a service that varies its output would.
        if (!candidates.isEmpty())
            std::rotate(candidates.begin(), candidates.begin() + turn++ % 4, candidates.end());
        candidates << c.unicode();
        QChar chosen = c;
        for (char16_t candidate : candidates) {
            if (SurvivesCodePage(substituted + QChar(candidate))) {
                chosen = QChar(candidate);
                break;
            }
        }
        substituted += chosen;
    }
    // The launcher reads the body as UTF-8, turns it into ANSI bytes and reads those as UTF-8.
    return platform::FromAnsi(substituted.toUtf8()).toUtf8();
}

}  // namespace ostra::devserver
