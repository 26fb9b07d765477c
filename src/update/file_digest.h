// MD5 digests of files, as the catalogue gives them for update items and the launcher: 32
// hexadecimal digits, compared without regard to letter case.
#pragma once

#include <QString>

#include <optional>

namespace ostra::update {

// Upper-case hexadecimal; nothing when the file cannot be read.
std::optional<QString> FileMd5Hex(const QString& path);

// True when the file can be read and its digest is `expected` in either letter case.
bool FileMatchesDigest(const QString& path, const QString& expected);

}  // namespace ostra::update
