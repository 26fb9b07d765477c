// The version files published next to the client packages and the security kit, and the one
// kept beside the installed copy: a JSON object whose "version" member (a number or a text)
// names the version, compared part by part at the dots.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ostra::update {

// True when the published version is newer: a local version that is empty, or whose part is
// smaller than the published part at the same place (missing parts count 0, texts that are not
// numbers count 0). A larger local part does not end the comparison, so "2.0" against "1.5"
// still needs an update.
bool CheckVersionNeedUpate(const QString& local, const QString& published);

// The "version" member of a version file's text; nothing when the text is not a JSON object.
// A member that is missing reads as an empty version.
std::optional<QString> VersionOfText(const QByteArray& text);

// The same for a file on disk; nothing when it cannot be read or parsed.
std::optional<QString> VersionOfFile(const QString& path);

// Stores a fetched version file: each line of `body` followed by CR LF, in the ANSI code page.
// False when the file cannot be written.
bool WriteVersionFile(const QString& path, const QByteArray& body);

}  // namespace ostra::update
