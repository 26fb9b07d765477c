/*
 * Parses a version resource as a tree of blocks: ReadBlock decodes one block's header, its
 * NUL-terminated UTF-16 key and its 32-bit-aligned value, and ForEachChild walks the aligned
 * children between a block's value and its end. ParseVersionResource reads the root, takes the
 * fixed information from its value, then hands StringFileInfo and VarFileInfo children to their
 * readers, which fill one VersionResource. A malformed block anywhere fails the whole parse.
 */
#include "platform/version_info.h"

#include <algorithm>

#include "platform/bounded_bytes.h"

namespace ostra::platform {
namespace {

constexpr uint32_t kFixedSignature = 0xFEEF04BD;
constexpr uint64_t kBlockHeader = 6;  // wLength, wValueLength, wType
constexpr uint64_t kFixedInfoSize = 52;
constexpr uint16_t kTextType = 1;

// Blocks, values and children start on 32-bit boundaries of the resource.
uint64_t Align4(uint64_t offset) {
    // Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
    return (offset + 3) & ~uint64_t(3);
}

struct Block {
    QString key;
    uint16_t type = 0;
    QByteArray value;
    uint64_t childrenBegin = 0;
    uint64_t end = 0;
};

// The block at `at`, which must end by `limit` (its parent's end).
std::optional<Block> ReadBlock(const QByteArray& data, uint64_t at, uint64_t limit) {
    const auto length = LittleEndianAt<uint16_t>(data, at);
    const auto valueLength = LittleEndianAt<uint16_t>(data, at + 2);
    const auto type = LittleEndianAt<uint16_t>(data, at + 4);
    // Fails when the header cannot be read, the length is shorter than the header itself, or the
    // block reaches past its parent or the data.
    if (!length || !valueLength || !type || *length < kBlockHeader ||
        !RangeInside(at, *length, std::min<uint64_t>(limit, data.size())))
        return std::nullopt;
    Block block;
    block.type = *type;
    block.end = at + *length;
    uint64_t p = at + kBlockHeader;
    for (;;) {
        if (p + 2 > block.end)
            return std::nullopt;  // a key without its terminating NUL
        const uint16_t c = *LittleEndianAt<uint16_t>(data, p);
        p += 2;
        if (c == 0)
            break;
        block.key += QChar(c);
    }
    const uint64_t valueAt = Align4(p);
    // For text the value length counts characters, so 5 means 10 bytes.
    const uint64_t valueBytes = *type == kTextType ? uint64_t(*valueLength) * 2 : *valueLength;
    if (valueBytes > 0 && *type == kTextType) {
        // Some resource compilers count bytes instead of characters here; the text ends at its
        // NUL or at the end of the block.
        if (valueAt > block.end)
            return std::nullopt;
        block.value =
            data.mid(qsizetype(valueAt), qsizetype(std::min(valueBytes, block.end - valueAt)));
    } else if (valueBytes > 0) {
        std::optional<QByteArray> value = BytesAt(data, valueAt, valueBytes);
        // Other values must fit wholly inside the block.
        if (!value || valueAt + valueBytes > block.end)
            return std::nullopt;
        block.value = *value;
    }
    // Clamped so that a value reaching to the block's end leaves no room for children, rather than
    // a start past the end.
    block.childrenBegin = std::min(Align4(valueAt + valueBytes), block.end);
    return block;
}

// Calls `visit` for each child of `parent`; false when a child is malformed or `visit` says so.
template <typename Visit>
bool ForEachChild(const QByteArray& data, const Block& parent, Visit visit) {
    uint64_t at = parent.childrenBegin;
    // Each child must leave room for a header before the parent's end; a child that fails to
    // parse, or a false from visit, ends the walk with false.
    while (at + kBlockHeader <= parent.end) {
        // Zero length: padding after the last child, not a block.
        if (LittleEndianAt<uint16_t>(data, at).value_or(0) == 0)
            break;
        const std::optional<Block> child = ReadBlock(data, at, parent.end);
        if (!child || !visit(*child))
            return false;
        // The next sibling starts at the next 32-bit boundary after this child.
        at = Align4(child->end);
    }
    return true;
}

QString TextValue(const QByteArray& bytes) {
    QString text;
    // A trailing odd byte is ignored, and the text stops at the first zero unit.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto c = qFromLittleEndian<uint16_t>(bytes.constData() + i);
        if (c == 0)
            break;
        text += QChar(c);
    }
    return text;
}

bool SameKey(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

FixedFileInfo ReadFixedInfo(const QByteArray& v) {
    // Little-endian 32-bit words at byte 4 × index; the caller has checked for 52 bytes. Word 6 is
    // not kept.
    auto word = [&v](int index) { return qFromLittleEndian<uint32_t>(v.constData() + 4 * index); };
    FixedFileInfo f;
    f.fileVersionMS = word(2);
    f.fileVersionLS = word(3);
    f.productVersionMS = word(4);
    f.productVersionLS = word(5);
    f.fileFlags = word(7);
    f.fileOS = word(8);
    f.fileType = word(9);
    return f;
}

// Each child is a table whose children are name/value strings; a table is still appended with the
// strings read so far when one of them fails.
bool ReadStringFileInfo(const QByteArray& data, const Block& info, VersionResource& out) {
    return ForEachChild(data, info, [&](const Block& tableBlock) {
        VersionStringTable table;
        table.key = tableBlock.key;
        const bool ok = ForEachChild(data, tableBlock, [&](const Block& s) {
            table.strings.append({s.key, TextValue(s.value)});
            return true;
        });
        out.stringTables.append(table);
        return ok;
    });
}

bool ReadVarFileInfo(const QByteArray& data, const Block& info, VersionResource& out) {
    return ForEachChild(data, info, [&](const Block& var) {
        // Only Translation is read, in whole 4-byte words: a 6-byte value yields one entry, and
        // its last two bytes are dropped.
        if (SameKey(var.key, QStringLiteral("Translation")))
            for (qsizetype i = 0; i + 4 <= var.value.size(); i += 4)
                out.translations.append(qFromLittleEndian<uint32_t>(var.value.constData() + i));
        return true;
    });
}

}  // namespace

QString FixedFileInfo::FileVersionText() const {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(fileVersionMS >> 16)
        .arg(fileVersionMS & 0xFFFF)
        .arg(fileVersionLS >> 16)
        .arg(fileVersionLS & 0xFFFF);
}

std::optional<QString> VersionResource::QueryString(const QString& table,
                                                    const QString& name) const {
    for (const VersionStringTable& t : stringTables) {
        if (!SameKey(t.key, table))
            continue;
        for (const auto& [key, value] : t.strings)
            if (SameKey(key, name))
                return value;
    }
    return std::nullopt;
}

QString VersionResource::TranslatedString(const QString& name) const {
    if (translations.isEmpty())
        return {};
    // Only the first translation is tried; a table for a later translation is not searched.
    return QueryString(TranslationKey(translations.first()), name).value_or(QString());
}

QString TranslationKey(uint32_t translation) {
    // The low word comes first: 0x04E40409 gives "040904E4".
    return QStringLiteral("%1%2")
        .arg(translation & 0xFFFF, 4, 16, QChar(u'0'))
        .arg(translation >> 16, 4, 16, QChar(u'0'))
        .toUpper();
}

std::optional<VersionResource> ParseVersionResource(const QByteArray& data) {
    const std::optional<Block> root = ReadBlock(data, 0, uint64_t(data.size()));
    // The root key must match exactly, unlike the child keys, which are compared without regard to
    // case.
    if (!root || root->key != u"VS_VERSION_INFO")
        return std::nullopt;
    VersionResource out;
    // The fixed information is kept only when the value is at least 52 bytes and starts with the
    // signature; otherwise fixed stays empty and parsing goes on.
    if (uint64_t(root->value.size()) >= kFixedInfoSize &&
        qFromLittleEndian<uint32_t>(root->value.constData()) == kFixedSignature)
        out.fixed = ReadFixedInfo(root->value);
    const bool ok = ForEachChild(data, *root, [&](const Block& child) {
        if (SameKey(child.key, QStringLiteral("StringFileInfo")))
            return ReadStringFileInfo(data, child, out);
        if (SameKey(child.key, QStringLiteral("VarFileInfo")))
            return ReadVarFileInfo(data, child, out);
        return true;
    });
    if (!ok)
        return std::nullopt;
    return out;
}

}  // namespace ostra::platform
