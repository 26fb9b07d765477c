/*
 * Chooses a reader by the file's leading magic, PE first and then ELF, and returns the description
 * and version pair.
 */
#include "platform/file_version.h"

#include <QFile>

#include "platform/elf_version_note.h"
#include "platform/pe_version.h"

namespace ostra::platform {

FileVersionTexts ReadFileDescriptionAndVersion(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (LooksLikePe(file)) {
        const std::optional<VersionResource> resource = ReadPeVersionResource(file);
        // A PE file without a readable version resource gives empty texts and is not tried as ELF.
        if (!resource)
            return {};
        return {resource->TranslatedString(QStringLiteral("FileDescription")),
                resource->TranslatedString(QStringLiteral("FileVersion"))};
    }
    if (LooksLikeElf(file))
        return ReadElfVersionNote(file).value_or(FileVersionTexts{});
    return {};
}

}  // namespace ostra::platform
