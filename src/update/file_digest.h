// Digests of files: MD5 as the catalogue gives them for update items and the launcher (32
// hexadecimal digits, compared without regard to letter case), and the size and SHA-256 that a
// published version file lists.
#pragma once

#include <QString>

#include <optional>

#include "update/client_version.h"

namespace ostra::update {

// Upper-case hexadecimal; nothing when the file cannot be read.
std::optional<QString> FileMd5Hex(const QString& path);

// True when the file can be read and its digest is `expected` in either letter case.
bool FileMatchesDigest(const QString& path, const QString& expected);

// True when the file has the size and SHA-256 of `digest`.
bool FileMatchesSha256(const QString& path, const FileDigest& digest);

}  // namespace ostra::update
