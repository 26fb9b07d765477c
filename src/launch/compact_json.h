// The JSON text the game client's reader expects: one object, no blanks between tokens, members
// in the order they were added, and only three characters escaped in names and strings: the
// quotation mark, the backslash and NUL. Everything else, control characters included, is
// written as it is.
#pragma once

#include <QString>

namespace ostra::launch {

class CompactJsonObject {
  public:
    void AddNumber(const QString& name, qint64 value);
    void AddString(const QString& name, const QString& value);

    // The object's text, "{}" when nothing was added.
    QString Text() const { return QStringLiteral("{") + members_ + u'}'; }

  private:
    void AddName(const QString& name);

    QString members_;
};

// `text` in quotation marks with the three escapes applied.
QString CompactJsonString(const QString& text);

}  // namespace ostra::launch
