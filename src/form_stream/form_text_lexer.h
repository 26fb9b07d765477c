// The tokens of the readable form text: identifiers (dotted names included), integers, floats
// with their kind suffix, strings made of quoted runs and #N characters, and punctuation.
// Positions are 1-based lines and columns counted in characters, for error messages.
#pragma once

#include <QByteArray>
#include <QString>

namespace ostra::ui {

struct FormTextError {
    int line = 0;
    int column = 0;
    QString message;
    QString ToString() const;  // "line 3, column 10: expected '='"
};

enum class TokenKind { End, Ident, Integer, Float, String, Symbol };

struct FormToken {
    TokenKind kind = TokenKind::End;
    QByteArray text;  // identifier, number without suffix, or the symbol's character
    char suffix = 0;  // float kind: 's' single, 'c' currency, 'd' date, 0 extended
    qint64 integer = 0;
    QString string;
    int line = 1;
    int column = 1;

    bool IsSymbol(char c) const {
        return kind == TokenKind::Symbol && text.size() == 1 && text[0] == c;
    }
    // Keywords and the literals True, False and nil are matched without regard to case.
    bool IsWord(const char* word) const;
};

class FormTextLexer {
  public:
    explicit FormTextLexer(const QByteArray& text);

    // Throws FormTextError on a malformed token.
    FormToken Next();
    // The hex digits after '{' up to the closing '}', whitespace between them ignored.
    QByteArray HexUntilBrace();

  private:
    [[noreturn]] void Fail(const QString& message) const;
    [[noreturn]] void FailAt(int line, int column, const QString& message) const;
    void SkipSpace();
    void Advance();
    char At(qsizetype i) const { return i < text_.size() ? text_[i] : '\0'; }
    FormToken Start() const;
    void Number(FormToken& t);
    void String(FormToken& t);

    QByteArray text_;
    qsizetype pos_ = 0;
    int line_ = 1;
    int column_ = 1;
};

}  // namespace ostra::ui
