/*
 * Character tests and trimming for the account forms' input; each function walks the text once and
 * keeps no state.
 */
#include "account/text_checks.h"

#include <QList>
#include <QStringView>

namespace ostra::account {
namespace {

struct Range {
    char32_t first, last;
};

// Inclusive code point bounds, searched in order for each character; the order does not matter
// because the first hit returns at once.
constexpr Range kChineseRanges[] = {
    {0x2E80, 0x2EF3},   {0x2F00, 0x2FD5},   {0x2FF0, 0x2FFB},   {0x3007, 0x3007},
    {0x3105, 0x312F},   {0x31A0, 0x31BA},   {0x31C0, 0x31E3},   {0x3400, 0x4DB5},
    {0x4E00, 0x9FEF},   {0xE400, 0xE5E8},   {0xE600, 0xE6CF},   {0xE815, 0xE86F},
    {0xF900, 0xFAD9},   {0x20000, 0x2A6D6}, {0x2A700, 0x2B734}, {0x2B740, 0x2B81D},
    {0x2B820, 0x2CEA1}, {0x2CEB0, 0x2EBE0}, {0x2F800, 0x2FA1D}, {0x30000, 0x3134A},
};

}  // namespace

bool HasChineseChars(const QString& text) {
    for (char32_t c : QStringView(text).toUcs4())
        for (const Range& r : kChineseRanges)
            if (c >= r.first && c <= r.last)
                return true;
    return false;
}

bool HasNonDigit(const QString& text) {
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return true;
    return false;
}

QString Trimmed(const QString& text) {
    qsizetype first = 0, end = text.size();
    while (first < end && text[first] <= u' ') ++first;
    while (end > first && text[end - 1] <= u' ') --end;
    return text.mid(first, end - first);
}

qsizetype TrimmedLength(const QString& text) {
    return Trimmed(text).toUcs4().size();
}

}  // namespace ostra::account
