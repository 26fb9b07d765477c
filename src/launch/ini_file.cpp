/*
 * Keeps an INI file as its list of lines, each tagged with its section and, for key lines, its
 * key. Values can then be read and changed case-insensitively while comments, blank lines and
 * order survive. Load fills the list, Value and SetValue work on it, and Save writes every line
 * with CRLF through an atomic write.
 */
#include "launch/ini_file.h"

#include <QFile>
#include <QStringDecoder>

#include "platform/ansi_text.h"
#include "platform/atomic_file.h"

namespace ostra::launch {
namespace {

bool Same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

IniFile IniFile::Load(const QString& path) {
    IniFile ini;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ini;
    QByteArray bytes = file.readAll();
    // A UTF-8 byte-order mark would otherwise become part of the first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Bytes that are not valid UTF-8 are read in the system's ANSI code page instead.
    if (utf8.hasError())
        text = platform::FromAnsi(bytes);
    QString section;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        Line entry{line, section, {}};
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            // A header line carries the new section itself.
            section = trimmed.mid(1, trimmed.size() - 2).trimmed();
            entry.section = section;
        } else if (const int eq = trimmed.indexOf(u'='); eq > 0 && !trimmed.startsWith(u';')) {
            entry.key = trimmed.left(eq).trimmed();
        }
        ini.lines_ << entry;
    }
    // Trailing blank lines are dropped, so repeated load and save cycles do not grow the file.
    while (!ini.lines_.isEmpty() && ini.lines_.last().text.trimmed().isEmpty())
        ini.lines_.removeLast();
    return ini;
}

// With duplicate keys the first wins; section "" matches lines before any header.
int IniFile::FindKey(const QString& section, const QString& key) const {
    for (int i = 0; i < lines_.size(); ++i)
        if (!lines_[i].key.isEmpty() && Same(lines_[i].section, section) &&
            Same(lines_[i].key, key))
            return i;
    return -1;
}

std::optional<QString> IniFile::Value(const QString& section, const QString& key) const {
    const int i = FindKey(section, key);
    if (i < 0)
        return std::nullopt;
    const QString& text = lines_[i].text;
    // A key line always has '=' at index 1 or later, so the value is everything after the first
    // '='.
    return text.mid(text.indexOf(u'=') + 1).trimmed();
}

void IniFile::SetValue(const QString& section, const QString& key, const QString& value) {
    // An existing line loses its original spacing and key spelling.
    const QString text = key + u'=' + value;
    if (const int i = FindKey(section, key); i >= 0) {
        lines_[i].text = text;
        return;
    }
    // After the section's last line, or a new section at the end.
    int insertAt = -1;
    // The last non-blank line of the section, which may be its header. A section that appears
    // twice gets the key after its last block.
    for (int i = 0; i < lines_.size(); ++i)
        if (Same(lines_[i].section, section) && !lines_[i].text.trimmed().isEmpty())
            insertAt = i + 1;
    if (insertAt < 0) {
        lines_ << Line{u'[' + section + u']', section, {}};
        insertAt = lines_.size();
    }
    lines_.insert(insertAt, Line{text, section, key});
}

QString IniFile::Text() const {
    QString text;
    // Every line ends with CRLF, including the last.
    for (const Line& line : lines_) text += line.text + QStringLiteral("\r\n");
    return text;
}

bool IniFile::Save(const QString& path, QString* error, platform::FileAccess access) const {
    return platform::WriteFileAtomically(path, Text().toUtf8(), error, access);
}

}  // namespace ostra::launch
