// The 12-byte header that starts every message of the game protocol. On the wire it travels
// enciphered (see message_coder.h); here it is the plain record and its byte layout.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace ostra::link {

inline constexpr int kDefaultMessageSize = 12;

// Packed, little-endian: Recog at 0, Ident at 4, Param at 6, Tag at 8, Series at 10.
struct TDefaultMessage {
    std::int32_t Recog = 0;  // result or object number; account replies carry their result here
    std::uint16_t Ident = 0;
    std::uint16_t Param = 0;
    std::uint16_t Tag = 0;
    std::uint16_t Series = 0;

    bool operator==(const TDefaultMessage&) const = default;
};

QByteArray DefaultMessageBytes(const TDefaultMessage& message);
// Reads the first 12 bytes; bytes missing from a shorter input count as zeros.
TDefaultMessage DefaultMessageFromBytes(QByteArrayView bytes);

}  // namespace ostra::link
