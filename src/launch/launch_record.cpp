/*
 * Turns the launcher's state into the client's fixed 764-byte launch record and back again.
 * MakeLaunchRecord gathers the fields, and EncodeLaunchRecord lays them at the offsets below.
 * EncryptedLaunchRecordText then enciphers and Base64-encodes those bytes for LaunchCommandLine.
 * Going back, DecodeLaunchRecord undoes Base64 and the cipher, and DecodeLaunchRecordBytes reads
 * the same offsets. The record's constant word and byte are what tell a real record from bytes
 * deciphered under another passphrase. Short strings are a length byte followed by up to their
 * capacity in bytes. Every text field except the key passes through the ANSI code page.
 */
#include "launch/launch_record.h"

#include <QtEndian>

#include <algorithm>

#include "appendix/passphrase_codec.h"
#include "platform/ansi_text.h"

namespace ostra::launch {
namespace {

// Offsets and capacities of the short strings.
constexpr int kNameAt = 0, kNameCap = 30;
// Each short string takes its capacity plus one length byte, so the name fills 0..30 and the IP
// starts at 31. The key's 101 bytes end at 162, well before the tag at 196.
constexpr int kIpAt = 31, kIpCap = 30;
constexpr int kKeyAt = 62, kKeyCap = 100;
constexpr int kTagAt = 196;
// The resource folder fills 297..347, just before the port at 348. No two fields overlap, so the
// order of writes in EncodeLaunchRecord does not matter.
constexpr int kResFolderAt = 297, kResFolderCap = 50;
constexpr int kPortAt = 348;
constexpr int kFullScreenAt = 352, kWaitVBlankAt = 353, kDo3DAt = 354, kMiniAt = 355;
constexpr int kWidthAt = 356, kHeightAt = 360;
constexpr int kNotClassicAt = 364;
constexpr int kClientTypeAt = 372, kAutoClientTypeAt = 374;
constexpr int kByte375At = 375, kByte376At = 376;
constexpr int kAssistantAt = 632;
// The length byte plus 127 text bytes reach offset 761, inside the 764 bytes.
constexpr int kReservedAt = 634, kReservedCap = 127;

// Writes the length byte, then the text cut to `capacity` bytes: "abc" at 0 puts 3 at byte 0 and
// the letters at 1..3. Bytes after the text keep what the buffer held, which is zeros in a fresh
// record.
void PutShortString(QByteArray& bytes, int at, int capacity, const QByteArray& text) {
    const QByteArray cut = text.left(capacity);
    bytes[at] = char(cut.size());
    std::copy(cut.begin(), cut.end(), bytes.begin() + at + 1);
}

QByteArray GetShortString(const QByteArray& bytes, int at, int capacity) {
    // A length byte above the capacity would reach into the next field: never read past ours.
    const int length = std::min<int>(static_cast<unsigned char>(bytes[at]), capacity);
    // For a capacity of 30 and a stored length of 200, this reads 30 bytes.
    return bytes.mid(at + 1, length);
}

// Read as unsigned, so a stored 0xFF comes back as 255 rather than a negative char.
quint8 Byte(const QByteArray& bytes, int at) {
    return static_cast<quint8>(bytes[at]);
}

// Adds a backslash only when one is missing: "Res" gives "Res\", "Res\" stays as it is, and an
// empty folder becomes "\".
QString WithTrailingBackslash(const QString& folder) {
    return folder.endsWith(u'\\') ? folder : folder + u'\\';
}

}  // namespace

TLaunchRecord MakeLaunchRecord(const state::TSelectionState& selection,
                               const state::TSettingsState& settings,
                               const catalogue::TServerInfo& serverInfo) {
    // The tag, bytes 375 and 376 and the reserved text keep the struct's defaults.
    TLaunchRecord r;
    r.sServerName = selection.g_sServerName;
    r.sServerIP = selection.g_sServerIP;
    r.sServerKey = selection.g_sServerKey;
    r.nServerPort = selection.g_nServerPort;
    r.btFullScreen = settings.g_boFullScreen ? 1 : 0;
    r.btWaitVBlank = settings.g_boWaitVBlank ? 1 : 0;
    r.btDo3D = settings.g_boDo3D ? 1 : 0;
    r.btMini = serverInfo.FEnabledMini ? 1 : 0;
    r.nScreenWidth = settings.g_nScreenWidth;
    r.nScreenHeight = settings.g_nScreenHeight;
    r.btNotClassicUI = settings.g_boNotClassicUI;
    r.sResFolder = WithTrailingBackslash(serverInfo.FResFolder);
    r.btClientType = serverInfo.FClientType;
    r.btAutoClientType = serverInfo.FAutoClientType ? 1 : 0;
    r.btAssistantKind = serverInfo.FAssistantKind;
    return r;
}

QByteArray EncodeLaunchRecord(const TLaunchRecord& r) {
    // Zero-filled, so gaps between fields and bytes past each short string's text read as zero.
    QByteArray bytes(kLaunchRecordSize, '\0');
    char* data = bytes.data();
    PutShortString(bytes, kNameAt, kNameCap, platform::ToAnsi(r.sServerName));
    PutShortString(bytes, kIpAt, kIpCap, platform::ToAnsi(r.sServerIP));
    // The key is already bytes and goes in without code page conversion.
    PutShortString(bytes, kKeyAt, kKeyCap, r.sServerKey);
    data[kFullScreenAt] = char(r.btFullScreen);
    data[kWaitVBlankAt] = char(r.btWaitVBlank);
    data[kDo3DAt] = char(r.btDo3D);
    data[kMiniAt] = char(r.btMini);
    // Numbers take four little-endian bytes whatever the host's byte order.
    qToLittleEndian<qint32>(r.nScreenWidth, data + kWidthAt);
    qToLittleEndian<qint32>(r.nScreenHeight, data + kHeightAt);
    data[kNotClassicAt] = char(r.btNotClassicUI);
    PutShortString(bytes, kResFolderAt, kResFolderCap, platform::ToAnsi(r.sResFolder));
    qToLittleEndian<qint32>(r.nServerPort, data + kPortAt);
    data[kClientTypeAt] = char(r.btClientType);
    data[kAutoClientTypeAt] = char(r.btAutoClientType);
    data[kAssistantAt] = char(r.btAssistantKind);
    data[kByte376At] = char(r.btByte376);
    qToLittleEndian<quint16>(r.wTag, data + kTagAt);
    PutShortString(bytes, kReservedAt, kReservedCap, platform::ToAnsi(r.sReserved));
    data[kByte375At] = char(r.btByte375);
    return bytes;
}

std::optional<TLaunchRecord> DecodeLaunchRecordBytes(const QByteArray& bytes) {
    // Anything but exactly 764 bytes is refused before any offset is read, which keeps every read
    // below in range.
    if (bytes.size() != kLaunchRecordSize)
        return std::nullopt;
    const char* data = bytes.constData();
    TLaunchRecord r;
    r.sServerName = platform::FromAnsi(GetShortString(bytes, kNameAt, kNameCap));
    r.sServerIP = platform::FromAnsi(GetShortString(bytes, kIpAt, kIpCap));
    r.sServerKey = GetShortString(bytes, kKeyAt, kKeyCap);
    r.wTag = qFromLittleEndian<quint16>(data + kTagAt);
    r.sResFolder = platform::FromAnsi(GetShortString(bytes, kResFolderAt, kResFolderCap));
    r.nServerPort = qFromLittleEndian<qint32>(data + kPortAt);
    r.btFullScreen = Byte(bytes, kFullScreenAt);
    r.btWaitVBlank = Byte(bytes, kWaitVBlankAt);
    r.btDo3D = Byte(bytes, kDo3DAt);
    r.btMini = Byte(bytes, kMiniAt);
    r.nScreenWidth = qFromLittleEndian<qint32>(data + kWidthAt);
    r.nScreenHeight = qFromLittleEndian<qint32>(data + kHeightAt);
    r.btNotClassicUI = Byte(bytes, kNotClassicAt);
    r.btClientType = Byte(bytes, kClientTypeAt);
    r.btAutoClientType = Byte(bytes, kAutoClientTypeAt);
    r.btByte375 = Byte(bytes, kByte375At);
    r.btByte376 = Byte(bytes, kByte376At);
    r.btAssistantKind = Byte(bytes, kAssistantAt);
    r.sReserved = platform::FromAnsi(GetShortString(bytes, kReservedAt, kReservedCap));
    return r;
}

QString EncryptedLaunchRecordText(const TLaunchRecord& record) {
    return appendix::EncryptLaunchRecord(EncodeLaunchRecord(record));
}

std::optional<TLaunchRecord> DecodeLaunchRecord(const QString& base64, QString* error) {
    // Sets the reason only when the caller gave somewhere to put it, and always yields nothing.
    auto fail = [error](const QString& message) -> std::optional<TLaunchRecord> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    // Strict decoding: a character outside Base64 fails here instead of being skipped.
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return fail(QStringLiteral("the launch record is not Base64 text"));
    const QByteArray plain = appendix::DecryptBytesWithPass(*decoded, appendix::LaunchPassphrase());
    // A length other than 764 is reported with both numbers, e.g. "deciphers to 512 bytes, not
    // 764".
    if (plain.size() != kLaunchRecordSize)
        return fail(QStringLiteral("the launch record deciphers to %1 bytes, not %2")
                        .arg(plain.size())
                        .arg(kLaunchRecordSize));
    // The length was checked just above, so this always holds a record and the dereference below
    // is valid.
    std::optional<TLaunchRecord> record = DecodeLaunchRecordBytes(plain);
    // The codec carries no check of its own; the record's constants tell a wrong passphrase.
    if (record->wTag != kLaunchRecordTag || record->btByte375 != kLaunchRecordByte375)
        return fail(
            QStringLiteral("the deciphered bytes are not a launch record "
                           "(another passphrase or another kind of text)"));
    return record;
}

// Plain concatenation with one blank, e.g. "/games/" + "client.exe" + " " + text. No separator is
// added, so the directory must already end with one.
QString LaunchCommandLine(const QString& gameDirectory, const QString& executableName,
                          const QString& recordText) {
    return gameDirectory + executableName + u' ' + recordText;
}

// Byte fields become JSON numbers from 0 to 255.
QJsonObject LaunchRecordToJson(const TLaunchRecord& r) {
    return QJsonObject{
        {"sServerName", r.sServerName},
        {"sServerIP", r.sServerIP},
        {"sServerKey", QString::fromLatin1(r.sServerKey)},
        {"wTag", r.wTag},
        {"sResFolder", r.sResFolder},
        {"nServerPort", r.nServerPort},
        {"btFullScreen", r.btFullScreen},
        {"btWaitVBlank", r.btWaitVBlank},
        {"btDo3D", r.btDo3D},
        {"btMini", r.btMini},
        {"nScreenWidth", r.nScreenWidth},
        {"nScreenHeight", r.nScreenHeight},
        {"btNotClassicUI", r.btNotClassicUI},
        {"btClientType", r.btClientType},
        {"btAutoClientType", r.btAutoClientType},
        {"btByte375", r.btByte375},
        {"btByte376", r.btByte376},
        {"btAssistantKind", r.btAssistantKind},
        {"sReserved", r.sReserved},
    };
}

}  // namespace ostra::launch
