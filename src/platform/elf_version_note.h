// The launcher's own description and version on Linux: an ELF note written into the executable
// by the build, where a Windows program carries its version resource. The note is named "Ostra";
// its descriptor holds the two texts in UTF-8, each ending in NUL.
#pragma once

#include <QIODevice>

#include <cstdint>
#include <optional>

#include "platform/version_info.h"

namespace ostra::platform {

inline constexpr char kVersionNoteName[] = "Ostra";
inline constexpr uint32_t kVersionNoteType = 1;

// True when the device starts with the ELF magic.
bool LooksLikeElf(QIODevice& file);

// The texts of the first "Ostra" version note in a note section of a 64-bit little-endian ELF
// file; nothing when there is none or the headers do not hold together.
std::optional<FileVersionTexts> ReadElfVersionNote(QIODevice& file);

}  // namespace ostra::platform
