// What the package needs to know of a launcher's program image: whether it runs on amd64, and
// whether its symbol table was stripped (Debian's policy wants installed programs stripped, and
// a composed launcher cannot be stripped afterwards without losing what was appended to it).
#pragma once

#include <QByteArray>

namespace ostra::pack {

struct LauncherImageFacts {
    bool x86_64 = false;    // a 64-bit little-endian ELF file for x86-64
    bool stripped = false;  // no symbol table among its sections
};

// Reads the ELF header and the section headers of `file`; anything out of bounds counts as
// neither.
LauncherImageFacts InspectLauncherImage(const QByteArray& file);

}  // namespace ostra::pack
