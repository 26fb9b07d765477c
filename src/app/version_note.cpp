// The launcher's file description and file version, placed by the build in an ELF note of the
// executable: on Linux this is where a launcher copy in the game directory is told from a
// foreign file and from an older copy, as the version resource does for Windows programs.
#include <cstddef>
#include <cstdint>

#include "launch/client_type.h"
#include "ostra/build_config.h"
#include "platform/elf_version_note.h"

namespace {

constexpr std::size_t Length(const char* s) {
    std::size_t n = 0;
    while (s[n] != '\0') ++n;
    return n;
}

constexpr std::size_t Pad4(std::size_t n) {
    return (n + 3) & ~std::size_t(3);
}

// File versions have four parts; the project's version may have fewer ("1.0.0" is 1.0.0.0).
constexpr std::size_t MissingParts(const char* version) {
    std::size_t dots = 0;
    for (const char* p = version; *p != '\0'; ++p) dots += *p == '.';
    return dots < 3 ? 3 - dots : 0;
}

constexpr const char* kDescription = ostra::launch::kLauncherFileDescription;
constexpr const char* kVersion = ostra::build::kVersion;
constexpr std::size_t kNameSize = sizeof ostra::platform::kVersionNoteName;
constexpr std::size_t kDescSize =
    Length(kDescription) + 1 + Length(kVersion) + 2 * MissingParts(kVersion) + 1;

// An ELF note: the sizes and type, then the name and the descriptor, each padded to 4 bytes.
struct VersionNote {
    std::uint32_t nameSize;
    std::uint32_t descSize;
    std::uint32_t type;
    char name[Pad4(kNameSize)];
    char desc[Pad4(kDescSize)];
};

constexpr VersionNote MakeNote() {
    VersionNote note{};
    note.nameSize = kNameSize;
    note.descSize = kDescSize;
    note.type = ostra::platform::kVersionNoteType;
    for (std::size_t i = 0; i < kNameSize; ++i) note.name[i] = ostra::platform::kVersionNoteName[i];
    std::size_t at = 0;
    for (const char* p = kDescription; *p != '\0'; ++p) note.desc[at++] = *p;
    note.desc[at++] = '\0';
    for (const char* p = kVersion; *p != '\0'; ++p) note.desc[at++] = *p;
    for (std::size_t i = 0; i < MissingParts(kVersion); ++i) {
        note.desc[at++] = '.';
        note.desc[at++] = '0';
    }
    note.desc[at] = '\0';
    return note;
}

}  // namespace

// Kept by the linker though nothing refers to it; the ".note" prefix makes it a note section.
// Notes are 4-byte aligned: the explicit alignment keeps the compiler from raising it.
[[gnu::used, gnu::section(".note.ostra.version")]] alignas(4) extern const VersionNote
    kOstraVersionNote = MakeNote();
