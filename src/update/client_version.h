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

// Compares two versions part by part at the dots: the first part that differs decides, so
// "1.1.0" is newer than "1.0.4" however the later parts compare. Parts are whole numbers of any
// length; a missing, empty or non-numeric part counts 0, so "1.2" and "1.2.0" are equal and a
// version read from a JSON number compares as the same text would. -1, 0 or 1 as a < b, a = b,
// a > b.
int CompareVersions(const QString& a, const QString& b);

// True when the published version is newer than the local one, or the local one is empty.
bool CheckVersionNeedUpate(const QString& local, const QString& published);

// The "version" member of a version file's text; nothing when the text is not a JSON object.
// A member that is missing reads as an empty version. A number is written out in full, never in
// exponent form (100000, not "1e+05"), so it compares by its digits.
std::optional<QString> VersionOfText(const QByteArray& text);

// What a published version file may say of the files it goes with, as an extension older
// launchers ignore: {"version": "12", "packages": {"mod_devo_patch.zip": {"size": 1048576,
// "sha256": "<64 hex>"}}, "launcher": {"file": "ostra", "size": 123, "sha256": "<64 hex>"},
// "items": {"sys/sys.dat": {"size": 10, "sha256": "<64 hex>"}}, "game": "MyGame"}. Update items
// are listed by where they go in the game folder, so a signature for one file cannot be used to
// write another place; "game" names the game the file is for (absent: any game).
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
    // By destination below the game folder, '/'-separated, as DestinationKey() writes it.
    QMap<QString, FileDigest> items;
    QString game;  // empty when the file names no game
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
