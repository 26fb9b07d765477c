// The version resource of Windows programs (VS_VERSIONINFO): the fixed file information, the
// translations and the string tables, read the way the system's version query reads them, so the
// launcher can tell a launcher copy and the game client by their descriptions and versions.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <optional>

namespace ostra::platform {

// The two texts the launcher asks of a program file: its description and its version.
struct FileVersionTexts {
    QString description;
    QString version;

    bool operator==(const FileVersionTexts&) const = default;
};

struct FixedFileInfo {
    uint32_t fileVersionMS = 0, fileVersionLS = 0;
    uint32_t productVersionMS = 0, productVersionLS = 0;
    uint32_t fileFlags = 0, fileOS = 0, fileType = 0;

    // "a.b.c.d" of the four 16-bit parts of the file version.
    QString FileVersionText() const;
};

struct VersionStringTable {
    QString key;  // eight hexadecimal digits: language, then code page
    QList<QPair<QString, QString>> strings;
};

struct VersionResource {
    std::optional<FixedFileInfo> fixed;
    // "\VarFileInfo\Translation" entries: the language in the low word, the code page in the
    // high word, as stored.
    QList<uint32_t> translations;
    QList<VersionStringTable> stringTables;

    // "\StringFileInfo\<table>\<name>"; names compare without regard to case, as the system's.
    std::optional<QString> QueryString(const QString& table, const QString& name) const;
    // The string `name` of the table the first translation names; empty when there is no
    // translation, no such table or no such string.
    QString TranslatedString(const QString& name) const;
};

// The eight upper-case hexadecimal digits of a translation: language, then code page
// (language 0x0804 and code page 0x04B0 give "080404B0").
QString TranslationKey(uint32_t translation);

// Parses the bytes of a version resource. Nothing when a block's length reaches past its
// parent or the data, a key is not terminated, or the root is not "VS_VERSION_INFO".
std::optional<VersionResource> ParseVersionResource(const QByteArray& data);

}  // namespace ostra::platform
