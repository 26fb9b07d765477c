/*
 * Checks a byte buffer for a 64-bit little-endian ELF header and records whether its machine field
 * is x86-64. It then scans the section headers and calls the image stripped only when none of them
 * has the symbol-table type.
 */
#include "pack/launcher_image.h"

#include <QtEndian>

namespace ostra::pack {
namespace {

constexpr quint16 kMachineX86_64 = 62;
constexpr quint32 kSectionSymbolTable = 2;

template <typename T>
bool Read(const QByteArray& bytes, quint64 at, T* value) {
    // Written as a subtraction so that a large offset cannot wrap around the bounds check.
    if (at > quint64(bytes.size()) || quint64(bytes.size()) - at < sizeof(T))
        return false;
    *value = qFromLittleEndian<T>(bytes.constData() + at);
    return true;
}

}  // namespace

LauncherImageFacts InspectLauncherImage(const QByteArray& file) {
    LauncherImageFacts facts;
    // ELF magic, 64-bit class, little-endian data.
    if (!file.startsWith("\x7f"
                         "ELF\x02\x01"))
        return facts;
    quint16 machine = 0, entrySize = 0, count = 0;
    quint64 table = 0;
    if (!Read(file, 18, &machine) || !Read(file, 0x28, &table) || !Read(file, 0x3A, &entrySize) ||
        !Read(file, 0x3C, &count))
        return facts;
    facts.x86_64 = machine == kMachineX86_64;
    // A 64-bit section header is 64 bytes; a smaller entry size or no sections leaves stripped
    // false.
    if (entrySize < 64 || count == 0)
        return facts;
    for (quint16 i = 0; i < count; ++i) {
        quint32 type = 0;
        if (!Read(file, table + quint64(i) * entrySize + 4, &type))
            return facts;
        if (type == kSectionSymbolTable)
            return facts;
    }
    facts.stripped = true;
    return facts;
}

}  // namespace ostra::pack
