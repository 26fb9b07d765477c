// Bounds-checked reading of binary files and buffers for the executable-format readers: every
// read names its offset and length and gives nothing when they do not lie inside the data, so
// a file that lies about its sizes cannot make a reader step outside it.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

#include <cstdint>
#include <optional>

namespace ostra::platform {

// True when [offset, offset + length) lies inside `size` bytes, without overflow.
inline bool RangeInside(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}

// A little-endian integer at `offset` of `data`.
template <typename T>
std::optional<T> LittleEndianAt(const QByteArray& data, uint64_t offset) {
    if (!RangeInside(offset, sizeof(T), uint64_t(data.size())))
        return std::nullopt;
    return qFromLittleEndian<T>(data.constData() + offset);
}

// `length` bytes of `data` from `offset`.
inline std::optional<QByteArray> BytesAt(const QByteArray& data, uint64_t offset, uint64_t length) {
    if (!RangeInside(offset, length, uint64_t(data.size())))
        return std::nullopt;
    return data.mid(qsizetype(offset), qsizetype(length));
}

// Exactly `length` bytes of a random-access device from `offset`; `limit` caps the length
// so that a size field cannot make the reader allocate without bound.
inline std::optional<QByteArray> ReadAt(QIODevice& device, uint64_t offset, uint64_t length,
                                        uint64_t limit = 64u << 20) {
    if (length > limit || !RangeInside(offset, length, uint64_t(device.size())) ||
        !device.seek(qint64(offset)))
        return std::nullopt;
    QByteArray bytes = device.read(qint64(length));
    if (uint64_t(bytes.size()) != length)
        return std::nullopt;
    return bytes;
}

}  // namespace ostra::platform
