/*
 * Writes and reads the operator block as a 20-byte header (marker, version, payload length,
 * CRC-32) followed by tag-length-value entries. EncodeOperatorBlock and DecodeOperatorBlock are
 * pure conversions. ReadOperatorBlock finds the block in a launcher file at the trailer's D0,
 * bounds the read with OperatorBlockSize and hands the bytes to the decoder. RunningOperatorBlock
 * caches the running launcher's block for OperatorIconPng, while OperatorAccountHost reads the
 * given file anew on each call. A missing marker means no block and no error; a marked block that
 * fails any check yields an error and counts as none.
 */
#include "appendix/operator_block.h"

#include <QFile>
#include <QtEndian>

#include <zlib.h>

#include "appendix/exe_appendix.h"
#include "platform/trace.h"

namespace ostra::appendix {
namespace {

constexpr int kMarkerSize = 8;
constexpr int kHeaderSize = kMarkerSize + 4 + 4 + 4;  // marker, version, length, CRC-32

// The entries of version 1.
enum Tag : quint32 { kTagAccountHost = 1, kTagIconPng = 2 };

void AppendUint32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    out.append(bytes, 4);
}

quint32 Uint32At(const QByteArray& bytes, qint64 offset) {
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

void AppendEntry(QByteArray& payload, quint32 tag, const QByteArray& value) {
    AppendUint32(payload, tag);
    AppendUint32(payload, quint32(value.size()));
    payload += value;
}

// zlib's standard CRC-32, started from crc32(0, Z_NULL, 0); the header's checksum covers only the
// payload.
quint32 Crc32(const QByteArray& bytes) {
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()),
                         uInt(bytes.size())));
}

}  // namespace

QByteArray EncodeOperatorBlock(const OperatorBlock& block) {
    // An empty block encodes to nothing, so a composed file then has no marker at D0.
    if (block.empty())
        return {};
    QByteArray payload;
    // Empty fields are left out, and the two tags always come in this order. Example: an
    // accountHost of "ab" alone gives a 10-byte payload (tag, length, 2 bytes) and a 30-byte
    // block.
    if (!block.accountHost.isEmpty())
        AppendEntry(payload, kTagAccountHost, block.accountHost.toUtf8());
    if (!block.iconPng.isEmpty())
        AppendEntry(payload, kTagIconPng, block.iconPng);
    // Exactly 8 bytes are copied, leaving out the literal's terminator.
    QByteArray out(kOperatorBlockMarker, kMarkerSize);
    AppendUint32(out, kOperatorBlockVersion);
    AppendUint32(out, quint32(payload.size()));
    AppendUint32(out, Crc32(payload));
    return out + payload;
}

qint64 OperatorBlockSize(const QByteArray& header) {
    if (header.size() < kHeaderSize || !header.startsWith(QByteArray(kOperatorBlockMarker)))
        return 0;
    const qint64 length = Uint32At(header, kMarkerSize + 4);
    // Example: a stated length of 1000 gives 1020. A length over the bound counts as an insane
    // header and returns 0, the same result as no marker.
    return length > kMaxOperatorBlock ? 0 : kHeaderSize + length;
}

OperatorBlockRead DecodeOperatorBlock(const QByteArray& bytes) {
    OperatorBlockRead read;
    // With no marker, present stays false and error stays empty, which callers take as no block at
    // all.
    if (!bytes.startsWith(QByteArray(kOperatorBlockMarker, kMarkerSize)))
        return read;
    read.present = true;
    if (bytes.size() < kHeaderSize) {
        read.error = QStringLiteral("the operator block is cut short");
        return read;
    }
    const quint32 version = Uint32At(bytes, kMarkerSize);
    if (version != kOperatorBlockVersion) {
        // A later format would say so with a new version; its entries are not ours to guess.
        read.error = QStringLiteral("operator block version %1; this launcher reads version %2")
                         .arg(version)
                         .arg(kOperatorBlockVersion);
        return read;
    }
    const qint64 length = Uint32At(bytes, kMarkerSize + 4);
    // Written as a subtraction so that a length near 4 GiB cannot overflow; the bound also caps
    // the copy made below.
    if (length > kMaxOperatorBlock || length > bytes.size() - kHeaderSize) {
        read.error = QStringLiteral("the operator block's length runs past its end");
        return read;
    }
    const QByteArray payload = bytes.mid(kHeaderSize, length);
    if (Crc32(payload) != Uint32At(bytes, kMarkerSize + 8)) {
        read.error = QStringLiteral("the operator block is damaged (checksum)");
        return read;
    }
    // Each step consumes an 8-byte entry head plus its value, so the loop always advances; after
    // the size check it ends exactly at the payload's end.
    for (qint64 at = 0; at < payload.size();) {
        if (payload.size() - at < 8) {
            read.error = QStringLiteral("the operator block ends inside an entry");
            return read;
        }
        const quint32 tag = Uint32At(payload, at);
        const qint64 size = Uint32At(payload, at + 4);
        if (size > payload.size() - at - 8) {
            read.error = QStringLiteral("an operator block entry runs past the block");
            return read;
        }
        const QByteArray value = payload.mid(at + 8, size);
        // Unknown tags fall through and are skipped; a tag seen twice keeps its last value.
        if (tag == kTagAccountHost)
            read.block.accountHost = QString::fromUtf8(value);
        else if (tag == kTagIconPng)
            read.block.iconPng = value;
        at += 8 + size;
    }
    return read;
}

OperatorBlockRead ReadOperatorBlock(ExeAppendix& appendix) {
    OperatorBlockRead read;
    QString error;
    const auto trailer = appendix.ReadTrailer(&error);
    // A file without a marked trailer, or with a D0 that is not positive, simply has no block; the
    // trailer's error text is dropped.
    if (!trailer || trailer->D3 != kTrailerMarker || trailer->D0 <= 0)
        return read;
    QFile file(appendix.path());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(trailer->D0))
        return read;
    const QByteArray header = file.read(kHeaderSize);
    // Without the marker, the bytes at D0 are the skin data, so this is the normal case for a
    // launcher composed without a block.
    if (!header.startsWith(QByteArray(kOperatorBlockMarker, kMarkerSize)))
        return read;
    const qint64 size = OperatorBlockSize(header);
    // A size of 0 here means the header is shorter than 20 bytes or states a length above
    // kMaxOperatorBlock.
    if (size == 0 || size > file.size() - trailer->D0) {
        read.present = true;
        read.error = QStringLiteral("the operator block's length runs past the file");
        return read;
    }
    // The decoder checks the version and checksum on the header joined with the rest of the block.
    return DecodeOperatorBlock(header + file.read(size - kHeaderSize));
}

const OperatorBlock& RunningOperatorBlock() {
    // Initialised once, on the first call, by the lambda; later calls return the same object
    // without reading the file.
    static const OperatorBlock block = [] {
        const OperatorBlockRead read = ReadOperatorBlock(RunningExecutable());
        if (!read.error.isEmpty())
            platform::Trace(QStringLiteral("operator block not used: %1").arg(read.error));
        return read.error.isEmpty() ? read.block : OperatorBlock{};
    }();
    return block;
}

std::optional<QByteArray> OperatorIconPng() {
    const QByteArray& png = RunningOperatorBlock().iconPng;
    // Only bytes that pass LooksLikePng are offered, so a block whose icon entry is not a PNG
    // leaves the built-in icon in use.
    return LooksLikePng(png) ? std::optional(png) : std::nullopt;
}

QString OperatorAccountHost(const QString& executable, const QString& buildDefault) {
    // A fresh ExeAppendix for the given path, so nothing cached in RunningExecutable is used.
    ExeAppendix file(executable);
    const OperatorBlockRead read = ReadOperatorBlock(file);
    if (!read.error.isEmpty())
        platform::Trace(QStringLiteral("operator block not used: %1").arg(read.error));
    if (read.error.isEmpty() && !read.block.accountHost.isEmpty())
        return read.block.accountHost;
    return buildDefault;
}

bool LooksLikePng(const QByteArray& png) {
    static const QByteArray signature("\x89PNG\r\n\x1A\n", 8);
    // The 33 bytes cover the signature, the IHDR chunk's length and type, its 13 data bytes and
    // its CRC; width and height are the big-endian words at 16 and 20.
    if (png.size() < 33 || !png.startsWith(signature) || png.mid(12, 4) != "IHDR")
        return false;
    return qFromBigEndian<quint32>(png.constData() + 16) > 0 &&
           qFromBigEndian<quint32>(png.constData() + 20) > 0;
}

}  // namespace ostra::appendix
