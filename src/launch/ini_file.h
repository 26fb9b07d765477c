// A small INI file in the Windows manner: sections, "key=value" lines, names compared without
// regard to case, values taken verbatim (no escapes, so commas and backslashes stay as typed).
// Lines it does not understand are kept as they are when the file is written back.
#pragma once

#include "platform/atomic_file.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostra::launch {

class IniFile {
  public:
    // Reads the file; a missing or unreadable file gives an empty one. Files are UTF-8; a file
    // that is not valid UTF-8 is read in the ANSI code page (older files).
    static IniFile Load(const QString& path);

    std::optional<QString> Value(const QString& section, const QString& key) const;
    void SetValue(const QString& section, const QString& key, const QString& value);

    // Writes through a temporary file and a rename: a failed write leaves the old file whole.
    bool Save(const QString& path, QString* error = nullptr,
              platform::FileAccess access = platform::FileAccess::Default) const;

    QString Text() const;

  private:
    struct Line {
        QString text;
        QString section;  // the section this line belongs to
        QString key;      // empty unless a key line
    };
    int FindKey(const QString& section, const QString& key) const;

    QList<Line> lines_;
};

}  // namespace ostra::launch
