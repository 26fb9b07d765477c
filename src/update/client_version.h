// The version files published next to the client packages and the security kit, and the one
// kept beside the installed copy: a JSON object whose "version" member (a number or a text)
// names the version, compared part by part at the dots.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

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

// What a published version file may say of the files it goes with, as an extension older
// launchers ignore: {"version": "12", "packages": {"mod_devo_patch.zip": {"size": 1048576,
// "sha256": "<64 hex>"}}, "launcher": {"file": "ostra", "size": 123, "sha256": "<64 hex>"}}.
struct FileDigest {
    qint64 size = 0;
    QString sha256;  // 64 lower-case hexadecimal digits
    bool operator==(const FileDigest&) const = default;
};
struct LauncherDigest {
    QString file;
    FileDigest digest;
};
struct PublishedVersion {
    QString version;
    QMap<QString, FileDigest> packages;  // by file name
    std::optional<LauncherDigest> launcher;
    // Listed names whose size or digest is not usable: such a file must not be taken unchecked.
    QStringList malformed;
};
// Nothing when the text is not a JSON object.
std::optional<PublishedVersion> ParsePublishedVersion(const QByteArray& text);

// The same for a file on disk; nothing when it cannot be read or parsed.
std::optional<QString> VersionOfFile(const QString& path);

// Stores a fetched version file: each line of `body` followed by CR LF, in the ANSI code page.
// False when the file cannot be written.
bool WriteVersionFile(const QString& path, const QByteArray& body);

}  // namespace ostra::update
