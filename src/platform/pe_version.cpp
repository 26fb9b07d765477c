/*
 * Finds the version resource of a PE image by following its structures step by step. ReadHeaders
 * reads the DOS header, the NT header, the optional header and the section table, and keeps the
 * resource directory's address and the sections. ReadRva maps an address to file bytes through one
 * section's raw data, and Directory uses it to parse one resource directory.
 * ReadPeVersionResourceBytes walks the type, name and language levels with Pick, then reads the
 * data entry and the bytes it points at. ReadHeaders must succeed first, since sections_ is empty
 * until then.
 */
#include "platform/pe_version.h"

#include <QList>

#include "platform/bounded_bytes.h"

namespace ostra::platform {
namespace {

constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
// Index of the resource table among the optional header's data directories, each 8 bytes long.
constexpr uint32_t kResourceDirectoryIndex = 2;
constexpr uint32_t kRtVersion = 16;
constexpr uint32_t kVsVersionInfoId = 1;
// In a directory entry the top bit of the name word marks a named entry, and the top bit of the
// target word marks a subdirectory; the other 31 bits hold the id or the offset.
constexpr uint32_t kHighBit = 0x80000000u;
// A version resource is a few kilobytes; a size above this is a lie, not a resource.
constexpr uint64_t kMaxVersionResource = 1u << 20;

struct Section {
    uint32_t virtualAddress;
    uint32_t rawSize;
    uint32_t rawOffset;
};

struct DirectoryEntry {
    bool named;
    uint32_t id;
    bool subdirectory;
    uint32_t offset;  // from the start of the resource directory
};

class PeImage {
  public:
    explicit PeImage(QIODevice& file) : file_(file) {}

    bool ReadHeaders();

    // `length` bytes at a relative virtual address, from the raw data of the section holding
    // all of them.
    std::optional<QByteArray> ReadRva(uint64_t rva, uint64_t length,
                                      uint64_t limit = kMaxVersionResource) const {
        for (const Section& s : sections_) {
            // Sections are matched on their raw size, so an address past the bytes stored in the
            // file is never found.
            if (rva < s.virtualAddress || rva - s.virtualAddress >= s.rawSize)
                continue;
            const uint64_t inSection = rva - s.virtualAddress;
            // The whole range must stay in one section: with rawSize 0x200, inSection 0x1F0 and
            // length 0x20 it gives nothing rather than reading on into the next section.
            if (length > s.rawSize - inSection)
                return std::nullopt;
            return ReadAt(file_, uint64_t(s.rawOffset) + inSection, length, limit);
        }
        return std::nullopt;
    }

    std::optional<QList<DirectoryEntry>> Directory(uint32_t offset) const;

    uint32_t resourceRva() const { return resourceRva_; }

  private:
    QIODevice& file_;
    QList<Section> sections_;
    uint32_t resourceRva_ = 0;
};

bool PeImage::ReadHeaders() {
    const std::optional<QByteArray> dos = ReadAt(file_, 0, 64);
    if (!dos || !dos->startsWith("MZ"))
        return false;
    const uint32_t ntAt = *LittleEndianAt<uint32_t>(*dos, 0x3C);
    // 24 bytes: the 4-byte signature and the 20-byte file header, where offset 6 holds the section
    // count and offset 20 the optional header's size.
    const std::optional<QByteArray> nt = ReadAt(file_, ntAt, 24);
    if (!nt || LittleEndianAt<uint32_t>(*nt, 0) != kPeSignature)
        return false;
    const uint16_t sectionCount = *LittleEndianAt<uint16_t>(*nt, 6);
    const uint16_t optionalSize = *LittleEndianAt<uint16_t>(*nt, 20);
    const std::optional<QByteArray> optional = ReadAt(file_, uint64_t(ntAt) + 24, optionalSize);
    if (!optional)
        return false;
    const std::optional<uint16_t> magic = LittleEndianAt<uint16_t>(*optional, 0);
    uint64_t countAt = 0;
    // The data directory count sits at 92 in a PE32 optional header and at 108 in PE32+, whose
    // wider fields move it 16 bytes on.
    if (magic == kMagicPe32)
        countAt = 92;
    else if (magic == kMagicPe32Plus)
        countAt = 108;
    else
        return false;
    const std::optional<uint32_t> directoryCount = LittleEndianAt<uint32_t>(*optional, countAt);
    // Directories follow the count at 8 bytes each, so index 2 is at countAt + 20, for example 112
    // in PE32.
    const std::optional<uint32_t> resourceRva =
        LittleEndianAt<uint32_t>(*optional, countAt + 4 + 8 * kResourceDirectoryIndex);
    // The count must reach the resource entry, and an address of 0 means the image has no
    // resources.
    if (!directoryCount || *directoryCount <= kResourceDirectoryIndex || !resourceRva ||
        *resourceRva == 0)
        return false;
    resourceRva_ = *resourceRva;

    // The section table follows the optional header at 40 bytes per section; offsets 12, 16 and 20
    // hold the virtual address, the raw size and the raw data's file offset.
    const std::optional<QByteArray> table =
        ReadAt(file_, uint64_t(ntAt) + 24 + optionalSize, uint64_t(sectionCount) * 40);
    if (!table)
        return false;
    for (uint64_t at = 0; at < uint64_t(table->size()); at += 40) {
        const Section s{*LittleEndianAt<uint32_t>(*table, at + 12),
                        *LittleEndianAt<uint32_t>(*table, at + 16),
                        *LittleEndianAt<uint32_t>(*table, at + 20)};
        // A section whose raw data runs past the end of the file: a cut or broken image.
        if (!RangeInside(s.rawOffset, s.rawSize, uint64_t(file_.size())))
            return false;
        sections_.append(s);
    }
    return true;
}

std::optional<QList<DirectoryEntry>> PeImage::Directory(uint32_t offset) const {
    // A directory header is 16 bytes; offsets 12 and 14 count the named and the id entries, which
    // follow it as 8-byte pairs.
    const std::optional<QByteArray> header = ReadRva(uint64_t(resourceRva_) + offset, 16);
    if (!header)
        return std::nullopt;
    const uint64_t count =
        uint64_t(*LittleEndianAt<uint16_t>(*header, 12)) + *LittleEndianAt<uint16_t>(*header, 14);
    const std::optional<QByteArray> raw = ReadRva(uint64_t(resourceRva_) + offset + 16, count * 8);
    if (!raw)
        return std::nullopt;
    QList<DirectoryEntry> entries;
    for (uint64_t at = 0; at < count * 8; at += 8) {
        const uint32_t name = *LittleEndianAt<uint32_t>(*raw, at);
        const uint32_t target = *LittleEndianAt<uint32_t>(*raw, at + 4);
        entries.append({(name & kHighBit) != 0, name & ~kHighBit, (target & kHighBit) != 0,
                        target & ~kHighBit});
    }
    return entries;
}

// The entry of `entries` with numeric id `id`, else (when `orFirst`) the first subdirectory.
std::optional<DirectoryEntry> Pick(const QList<DirectoryEntry>& entries, uint32_t id,
                                   bool orFirst) {
    for (const DirectoryEntry& e : entries)
        if (!e.named && e.id == id && e.subdirectory)
            return e;
    if (orFirst)
        for (const DirectoryEntry& e : entries)
            if (e.subdirectory)
                return e;
    return std::nullopt;
}

}  // namespace

bool LooksLikePe(QIODevice& file) {
    const std::optional<QByteArray> head = ReadAt(file, 0, 2);
    return head && *head == "MZ";
}

std::optional<QByteArray> ReadPeVersionResourceBytes(QIODevice& file) {
    PeImage image(file);
    if (!image.ReadHeaders())
        return std::nullopt;
    // Three levels: type, name, language.
    const auto types = image.Directory(0);
    // The type must be RT_VERSION exactly, while the name level falls back to its first
    // subdirectory when there is no id 1.
    const auto type = types ? Pick(*types, kRtVersion, false) : std::nullopt;
    const auto names = type ? image.Directory(type->offset) : std::nullopt;
    const auto name = names ? Pick(*names, kVsVersionInfoId, true) : std::nullopt;
    const auto languages = name ? image.Directory(name->offset) : std::nullopt;
    // Only the first language is used, and it must be a data entry rather than a further
    // directory.
    if (!languages || languages->isEmpty() || languages->first().subdirectory)
        return std::nullopt;
    // A 16-byte data entry: offset 0 holds the data's relative virtual address (not relative to
    // the resource directory) and offset 4 its size, which ReadRva's default limit bounds.
    const std::optional<QByteArray> data =
        image.ReadRva(uint64_t(image.resourceRva()) + languages->first().offset, 16);
    if (!data)
        return std::nullopt;
    return image.ReadRva(*LittleEndianAt<uint32_t>(*data, 0), *LittleEndianAt<uint32_t>(*data, 4));
}

std::optional<VersionResource> ReadPeVersionResource(QIODevice& file) {
    const std::optional<QByteArray> bytes = ReadPeVersionResourceBytes(file);
    return bytes ? ParseVersionResource(*bytes) : std::nullopt;
}

}  // namespace ostra::platform
