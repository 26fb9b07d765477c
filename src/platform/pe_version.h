// The version resource of a PE file (a Windows program or library): found through the PE
// headers, the section table and the resource directory, every offset checked against the file,
// so a cut or lying file gives nothing rather than a crash.
#pragma once

#include <QByteArray>
#include <QIODevice>

#include <optional>

#include "platform/version_info.h"

namespace ostra::platform {

// True when the device starts with the "MZ" of a DOS/PE header.
bool LooksLikePe(QIODevice& file);

// The bytes of the RT_VERSION resource (the first of id 1, else the first of any name, in its
// first language); nothing when the file has none or its headers do not hold together.
std::optional<QByteArray> ReadPeVersionResourceBytes(QIODevice& file);

// The same, parsed.
std::optional<VersionResource> ReadPeVersionResource(QIODevice& file);

}  // namespace ostra::platform
