// The operator block: what belongs to the operator and not to the configuration record (the
// account service's address, the window icon), appended right after the program image. The
// record's layout stays as it is, and a launcher composed without the block reads as before:
// the block announces itself with a marker, a format version and a checksum, so the enciphered
// skin data that otherwise starts at that place is never taken for one.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ostra::appendix {

class ExeAppendix;

inline constexpr char kOperatorBlockMarker[] = "OstraOpB";  // 8 bytes, no terminator stored
inline constexpr quint32 kOperatorBlockVersion = 1;
// The icon is a window icon, not a picture gallery; the bound keeps a damaged length harmless.
inline constexpr qint64 kMaxOperatorIcon = 1024 * 1024;
inline constexpr qint64 kMaxOperatorBlock = kMaxOperatorIcon + 64 * 1024;

struct OperatorBlock {
    // Base address of the account service ("https://accounts.example.org", no trailing "/");
    // empty: the build's own.
    QString accountHost;
    // The window icon as PNG bytes; empty: the built-in icon.
    QByteArray iconPng;

    bool empty() const { return accountHost.isEmpty() && iconPng.isEmpty(); }
    bool operator==(const OperatorBlock&) const = default;
};

// Marker, version (32-bit), payload length (32-bit), CRC-32 of the payload, payload. The payload
// is a run of entries (32-bit tag, 32-bit length, bytes); a reader skips tags it does not know,
// so later launchers can carry more without a new version. Empty input for an empty block.
QByteArray EncodeOperatorBlock(const OperatorBlock& block);

// Reading the block that may start at `bytes`' beginning.
struct OperatorBlockRead {
    bool present = false;  // the marker is there
    OperatorBlock block;
    QString error;  // present but unusable (damaged, a version we do not read)
};
OperatorBlockRead DecodeOperatorBlock(const QByteArray& bytes);
// The whole block's length in `bytes` when it starts there and its header is sane; 0 otherwise.
qint64 OperatorBlockSize(const QByteArray& header);

// The block of a composed launcher file: it lies at D0, right after the program image.
OperatorBlockRead ReadOperatorBlock(ExeAppendix& file);

// The running launcher's block, read once; an unreadable block counts as none (and is traced).
const OperatorBlock& RunningOperatorBlock();
// The operator's window icon (PNG bytes) of the running launcher, or nothing: the front end
// builds its window icon from these and falls back to the built-in one.
std::optional<QByteArray> OperatorIconPng();

// The account service address for the launcher at `executable`: its operator block's when it
// has one, else `buildDefault`.
QString OperatorAccountHost(const QString& executable, const QString& buildDefault);

// Whether `png` starts like a PNG file (signature and an IHDR chunk with a non-zero size).
bool LooksLikePng(const QByteArray& png);

}  // namespace ostra::appendix
