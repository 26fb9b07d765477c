/*
 * Splits form text into tokens one at a time and records the 1-based line and column where each
 * token starts, for error messages. Next skips whitespace, then picks the identifier, number,
 * string or symbol scanner from the first character. Every scanner consumes bytes only through
 * Advance, so line and column stay right. Errors are thrown as FormTextError rather than returned,
 * so callers must catch them. HexUntilBrace is a second entry point: the parser calls it right
 * after Next has returned a '{' token, and it reads binary digits from the current position.
 */
#include "form_stream/form_text_lexer.h"

#include <charconv>

namespace ostra::ui {
namespace {

// Bytes 0x80 and up count as identifier characters, so a UTF-8 encoded non-ASCII name lexes as one
// identifier.
bool IsIdentStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || quint8(c) >= 0x80;
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// Gives the digit's value in either case, or -1; callers use it both to test a character and to
// convert it.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

QString FormTextError::ToString() const {
    return QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(message);
}

bool FormToken::IsWord(const char* word) const {
    return kind == TokenKind::Ident && text.compare(word, Qt::CaseInsensitive) == 0;
}

FormTextLexer::FormTextLexer(const QByteArray& text) : text_(text) {
    if (text_.startsWith("\xEF\xBB\xBF"))
        pos_ = 3;  // a byte-order mark left by an editor
}

void FormTextLexer::Fail(const QString& message) const {
    throw FormTextError{line_, column_, message};
}

void FormTextLexer::FailAt(int line, int column, const QString& message) const {
    throw FormTextError{line, column, message};
}

// A newline resets the column to 1; an ASCII byte or a UTF-8 lead byte moves one column, so 'é'
// (two bytes) counts once.
void FormTextLexer::Advance() {
    const char c = text_[pos_++];
    if (c == '\n') {
        ++line_;
        column_ = 1;
    } else if ((quint8(c) & 0xC0) != 0x80) {
        ++column_;  // continuation bytes of a UTF-8 character take no column of their own
    }
}

void FormTextLexer::SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\n'))
        Advance();
}

// Called after SkipSpace, so the recorded position is the token's first character; at the end of
// the text it is the position after the last whitespace.
FormToken FormTextLexer::Start() const {
    FormToken t;
    t.line = line_;
    t.column = column_;
    return t;
}

FormToken FormTextLexer::Next() {
    SkipSpace();
    FormToken t = Start();
    if (pos_ >= text_.size())
        return t;
    const char c = text_[pos_];
    if (IsIdentStart(c)) {
        t.kind = TokenKind::Ident;
        // A dot joins the name only when a character that can start a name follows it, so
        // 'Font.Name' is one token while 'Item.' stops before the dot.
        const qsizetype begin = pos_;
        while (IsIdentChar(At(pos_)) || (At(pos_) == '.' && IsIdentStart(At(pos_ + 1)))) Advance();
        t.text = text_.mid(begin, pos_ - begin);
        return t;
    }
    // The infinities as the extended layout prints them.
    if ((c == '+' || c == '-') && text_.mid(pos_ + 1, 3) == "Inf" && !IsIdentChar(At(pos_ + 4))) {
        // Only exactly '+Inf' or '-Inf' qualify; '-Infinity' fails the identifier-character test
        // after the fourth byte and does not match this branch.
        t.kind = TokenKind::Float;
        t.text = text_.mid(pos_, 4);
        for (int i = 0; i < 4; ++i) Advance();
        return t;
    }
    // A '-' starts a number only before a digit; '+' is left as a symbol, which the parser uses to
    // join strings.
    if (IsDigit(c) || c == '$' || (c == '-' && IsDigit(At(pos_ + 1)))) {
        Number(t);
        return t;
    }
    // A string may begin with either a quoted run or a #N character.
    if (c == '\'' || c == '#') {
        String(t);
        return t;
    }
    if (QByteArrayView("=:[](){}<>,+@").contains(c)) {
        t.kind = TokenKind::Symbol;
        t.text = QByteArray(1, c);
        Advance();
        return t;
    }
    Fail(QStringLiteral("unexpected character '%1'").arg(QLatin1Char(c)));
}

void FormTextLexer::Number(FormToken& t) {
    const qsizetype begin = pos_;
    auto malformed = [&] { FailAt(t.line, t.column, QStringLiteral("malformed number")); };
    // Hex numbers take no fraction, exponent or suffix, so they are always integers.
    if (At(pos_) == '$') {
        Advance();
        quint64 value = 0;
        int digits = 0;
        for (; HexDigit(At(pos_)) >= 0; ++digits, Advance())
            value = value * 16 + quint64(HexDigit(At(pos_)));
        // A letter right after the digits, as in '$1G', makes the whole token malformed rather
        // than splitting it in two.
        if (digits == 0 || IsIdentChar(At(pos_)))
            malformed();
        if (digits > 16)
            FailAt(t.line, t.column, QStringLiteral("hexadecimal number wider than 64 bits"));
        t.kind = TokenKind::Integer;
        t.integer = qint64(value);  // wider than int64: the bits as two's complement
        t.text = text_.mid(begin, pos_ - begin);
        return;
    }
    bool isFloat = false;
    // Decimal form: an optional '-', digits, a fraction only when a digit follows the '.', then an
    // optional exponent that must have digits.
    if (At(pos_) == '-')
        Advance();
    while (IsDigit(At(pos_))) Advance();
    if (At(pos_) == '.' && IsDigit(At(pos_ + 1))) {
        isFloat = true;
        Advance();
        while (IsDigit(At(pos_))) Advance();
    }
    if (At(pos_) == 'e' || At(pos_) == 'E') {
        isFloat = true;
        Advance();
        if (At(pos_) == '+' || At(pos_) == '-')
            Advance();
        if (!IsDigit(At(pos_)))
            malformed();
        while (IsDigit(At(pos_))) Advance();
    }
    // The text is taken before the suffix, so '1.5s' gives text '1.5' and suffix 's'.
    t.text = text_.mid(begin, pos_ - begin);
    // OR-ing 0x20 lowercases an ASCII letter, so 'S', 'C' and 'D' are suffixes too. A suffix
    // followed by more identifier characters, as in '12sx', is not taken, and the token then fails
    // as malformed.
    const char s = At(pos_) | 0x20;
    if ((s == 's' || s == 'c' || s == 'd') && !IsIdentChar(At(pos_ + 1))) {
        t.suffix = s;
        isFloat = true;
        Advance();
    }
    if (IsIdentChar(At(pos_)))
        malformed();
    // A fraction, exponent or suffix makes a float; its value is parsed from the text later, by
    // the parser, according to the suffix.
    if (isFloat) {
        t.kind = TokenKind::Float;
        return;
    }
    t.kind = TokenKind::Integer;
    // from_chars reports out-of-range for decimal integers beyond int64, such as
    // 9223372036854775808.
    auto r = std::from_chars(t.text.constData(), t.text.constData() + t.text.size(), t.integer);
    if (r.ec != std::errc())
        FailAt(t.line, t.column, QStringLiteral("integer out of the 64-bit range"));
}

// Appends adjacent pieces to t.string until the next character starts neither kind. Pieces must
// touch: a space ends the token, so "'a' #10" lexes as two string tokens.
void FormTextLexer::String(FormToken& t) {
    t.kind = TokenKind::String;
    for (;;) {
        if (At(pos_) == '\'') {
            // The position of the opening quote is kept, so an unclosed string is reported where
            // it began.
            const int line = line_, column = column_;
            Advance();
            QByteArray run;
            for (;;) {
                if (pos_ >= text_.size() || At(pos_) == '\n' || At(pos_) == '\r')
                    FailAt(line, column, QStringLiteral("string not closed on its line"));
                // A doubled quote stands for one literal quote: 'it''s' yields it's.
                if (At(pos_) == '\'') {
                    Advance();
                    if (At(pos_) != '\'')
                        break;
                }
                run.append(At(pos_));
                Advance();
            }
            // Bytes are gathered first and checked as a whole, because one UTF-8 character spans
            // several bytes.
            if (!QByteArrayView(run).isValidUtf8())
                FailAt(line, column, QStringLiteral("string is not UTF-8 text"));
            t.string += QString::fromUtf8(run);
        } else if (At(pos_) == '#') {
            const int line = line_, column = column_;
            Advance();
            const bool hex = At(pos_) == '$';
            if (hex)
                Advance();
            qint64 code = 0;
            int digits = 0;
            // Checking the limit inside the loop stops a long digit run before `code` can
            // overflow.
            for (; hex ? HexDigit(At(pos_)) >= 0 : IsDigit(At(pos_)); ++digits, Advance()) {
                code = code * (hex ? 16 : 10) + (hex ? HexDigit(At(pos_)) : At(pos_) - '0');
                if (code > 0x10FFFF)
                    FailAt(line, column, QStringLiteral("character number beyond Unicode"));
            }
            if (digits == 0)
                FailAt(line, column, QStringLiteral("'#' without a character number"));
            // Codes above 0xFFFF become a surrogate pair, so #128512 adds two UTF-16 units; lower
            // codes are added as one unit directly.
            if (code > 0xFFFF) {
                const char32_t cp = char32_t(code);
                t.string += QString::fromUcs4(&cp, 1);
            } else {
                t.string += QChar(char16_t(code));
            }
        } else {
            return;
        }
    }
}

// Reads digits in pairs, first digit high, so 'A1' yields the byte 0xA1. Whitespace may fall
// anywhere, even between the two digits of a pair.
QByteArray FormTextLexer::HexUntilBrace() {
    QByteArray bytes;
    int high = -1;
    for (;;) {
        SkipSpace();
        if (pos_ >= text_.size())
            Fail(QStringLiteral("binary data without its closing '}'"));
        if (At(pos_) == '}') {
            if (high >= 0)
                Fail(QStringLiteral("binary data with an odd number of hex digits"));
            Advance();
            return bytes;
        }
        const int d = HexDigit(At(pos_));
        if (d < 0)
            Fail(QStringLiteral("binary data holds a character that is not a hex digit"));
        if (high < 0) {
            high = d;
        } else {
            bytes.append(char(high * 16 + d));
            high = -1;
        }
        Advance();
    }
}

}  // namespace ostra::ui
