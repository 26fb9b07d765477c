// The skin data of the appendix: the main window's component stream, deflated with zlib and
// enciphered with the skin passphrase.
#pragma once

#include <QByteArray>
#include <optional>

namespace ostra::appendix {

// A skin that inflates beyond this is refused rather than allowed to fill memory.
inline constexpr qint64 kMaxSkinStream = 64 * 1024 * 1024;

QByteArray EncodeSkinData(const QByteArray& componentStream);
// Empty when the data does not decipher to a complete zlib stream within the bound.
std::optional<QByteArray> DecodeSkinData(const QByteArray& skinData);

}  // namespace ostra::appendix
