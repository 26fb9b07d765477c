// Checks of what the player typed into the account forms.
#pragma once

#include <QString>

namespace ostra::account {

// True when a character lies in one of the CJK ranges (ideographs, radicals, strokes, bopomofo,
// compatibility forms and the supplementary ideograph planes). Characters are code points: a
// surrogate pair is one character.
bool HasChineseChars(const QString& text);
// True when a character is not a digit "0" to "9".
bool HasNonDigit(const QString& text);
// The text without blanks and control characters (up to U+0020) at both ends.
QString Trimmed(const QString& text);
// The number of characters (code points) of Trimmed(text).
qsizetype TrimmedLength(const QString& text);

}  // namespace ostra::account
