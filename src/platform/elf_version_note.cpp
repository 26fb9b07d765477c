/*
 * Finds the launcher's version note in a 64-bit little-endian ELF file. The ELF header locates the
 * section header table. Each SHT_NOTE section is read whole, and its notes are walked until one
 * has the wanted name and type. Every read goes through the bounded helpers, and sizes taken from
 * the file are capped before anything is allocated, so a lying header yields nothing.
 */
#include "platform/elf_version_note.h"

#include "platform/bounded_bytes.h"

namespace ostra::platform {
namespace {

constexpr char kElfMagic[] =
    "\x7f"
    "ELF";
constexpr uint8_t kClass64 = 2;
constexpr uint8_t kLittleEndian = 1;
constexpr uint32_t kShtNote = 7;
constexpr uint64_t kSectionHeaderSize = 64;
// Note sections hold a few small notes; a larger one is not read.
constexpr uint64_t kMaxNoteSection = 1u << 20;
constexpr uint64_t kMaxSectionTable = 16u << 20;

uint64_t Pad4(uint64_t n) {
    // Note names and descriptors are aligned to 4 bytes: 5 becomes 8, and 8 stays 8.
    return (n + 3) & ~uint64_t(3);
}

// The version texts of an "Ostra" note among the notes of one section.
std::optional<FileVersionTexts> FindVersionNote(const QByteArray& notes) {
    // sizeof counts the NUL, so the 6-byte name must match exactly, terminator included.
    const QByteArray wanted(kVersionNoteName, sizeof kVersionNoteName);  // with its NUL
    uint64_t at = 0;
    // Each note starts with a 12-byte header holding the name size, the descriptor size and the
    // type. The loop runs only while a whole header fits, which keeps the three reads below in
    // range.
    while (at + 12 <= uint64_t(notes.size())) {
        const uint32_t nameSize = *LittleEndianAt<uint32_t>(notes, at);
        const uint32_t descSize = *LittleEndianAt<uint32_t>(notes, at + 4);
        const uint32_t type = *LittleEndianAt<uint32_t>(notes, at + 8);
        const uint64_t nameAt = at + 12;
        // Example: for a note at 0 with name size 6, the name starts at 12 and the descriptor at
        // 12 + 8 = 20.
        const uint64_t descAt = nameAt + Pad4(nameSize);
        const std::optional<QByteArray> name = BytesAt(notes, nameAt, nameSize);
        const std::optional<QByteArray> desc = BytesAt(notes, descAt, descSize);
        if (!name || !desc)
            return std::nullopt;
        if (*name == wanted && type == kVersionNoteType) {
            // Two texts, each ending in NUL.
            const qsizetype first = desc->indexOf('\0');
            const qsizetype second = first < 0 ? -1 : desc->indexOf('\0', first + 1);
            if (second < 0)
                return std::nullopt;
            return FileVersionTexts{QString::fromUtf8(desc->left(first)),
                                    QString::fromUtf8(desc->mid(first + 1, second - first - 1))};
        }
        at = descAt + Pad4(descSize);
    }
    return std::nullopt;
}

}  // namespace

bool LooksLikeElf(QIODevice& file) {
    const std::optional<QByteArray> head = ReadAt(file, 0, 4);
    return head && *head == kElfMagic;
}

std::optional<FileVersionTexts> ReadElfVersionNote(QIODevice& file) {
    const std::optional<QByteArray> header = ReadAt(file, 0, 64);
    if (!header || !header->startsWith(kElfMagic) || uint8_t(header->at(4)) != kClass64 ||
        uint8_t(header->at(5)) != kLittleEndian)
        return std::nullopt;
    // These are e_shoff, e_shentsize and e_shnum. An entry shorter than 64 bytes could not hold
    // the fields read below.
    const uint64_t tableAt = *LittleEndianAt<uint64_t>(*header, 0x28);
    const uint16_t entrySize = *LittleEndianAt<uint16_t>(*header, 0x3A);
    uint64_t count = *LittleEndianAt<uint16_t>(*header, 0x3C);
    if (tableAt == 0 || entrySize < kSectionHeaderSize)
        return std::nullopt;
    if (count == 0) {
        // Many sections: the count is in the first section header's size field.
        const std::optional<QByteArray> first = ReadAt(file, tableAt, kSectionHeaderSize);
        if (!first)
            return std::nullopt;
        count = *LittleEndianAt<uint64_t>(*first, 32);
    }
    // Checked before multiplying: the count of a lying file could overflow the product.
    if (count > kMaxSectionTable / entrySize)
        return std::nullopt;
    // With 64-byte entries, at most 16 MiB / 64 = 262144 entries pass.
    const std::optional<QByteArray> table =
        ReadAt(file, tableAt, count * entrySize, kMaxSectionTable);
    if (!table)
        return std::nullopt;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t at = i * entrySize;
        // sh_type is at 4, sh_offset at 24 and sh_size at 32 of each entry. entrySize of at least
        // 64 keeps these reads inside the table.
        if (*LittleEndianAt<uint32_t>(*table, at + 4) != kShtNote)
            continue;
        const uint64_t offset = *LittleEndianAt<uint64_t>(*table, at + 24);
        const uint64_t size = *LittleEndianAt<uint64_t>(*table, at + 32);
        const std::optional<QByteArray> notes = ReadAt(file, offset, size, kMaxNoteSection);
        // A note section that is unreadable or over the cap is skipped, and the next one is tried.
        if (!notes)
            continue;
        if (std::optional<FileVersionTexts> texts = FindVersionNote(*notes))
            return texts;
    }
    return std::nullopt;
}

}  // namespace ostra::platform
