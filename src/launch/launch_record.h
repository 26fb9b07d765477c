// The launch record: 764 bytes handed to the game client on its command line, enciphered under
// the launch passphrase and written as Base64. It carries the selected server, the display
// settings and the catalogue's client options; its layout is the game client's, byte for byte.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "catalogue/server_info.h"
#include "state/launcher_state.h"

namespace ostra::launch {

inline constexpr int kLaunchRecordSize = 764;
inline constexpr quint16 kLaunchRecordTag = 0x4201;   // the word at offset 196
inline constexpr quint8 kLaunchRecordByte375 = 9;     // the constant byte at offset 375
inline constexpr int kLaunchRecordTextLength = 1032;  // Base64 of IV + 764 bytes

// The record's fields. Flags and small numbers are kept as the bytes they are, so a decoded
// record shows exactly what the client would read.
struct TLaunchRecord {
    QString sServerName;                      // 0, short string (30), ANSI
    QString sServerIP;                        // 31, short string (30), ANSI
    QByteArray sServerKey;                    // 62, short string (100), bytes as they are
    quint16 wTag = kLaunchRecordTag;          // 196
    QString sResFolder;                       // 297, short string (50), ANSI, ends with "\"
    qint32 nServerPort = 0;                   // 348
    quint8 btFullScreen = 0;                  // 352
    quint8 btWaitVBlank = 0;                  // 353
    quint8 btDo3D = 0;                        // 354
    quint8 btMini = 0;                        // 355
    qint32 nScreenWidth = 0;                  // 356
    qint32 nScreenHeight = 0;                 // 360
    quint8 btNotClassicUI = 0;                // 364
    quint8 btClientType = 0;                  // 372
    quint8 btAutoClientType = 0;              // 374
    quint8 btByte375 = kLaunchRecordByte375;  // 375
    quint8 btByte376 = 0;                     // 376, written as 0
    quint8 btAssistantKind = 0;               // 632
    QString sReserved;  // 634, short string (127), ANSI; always empty when launching

    bool operator==(const TLaunchRecord&) const = default;
};

// The record of a start: the selected server, the display settings and the catalogue's options.
TLaunchRecord MakeLaunchRecord(const state::TSelectionState& selection,
                               const state::TSettingsState& settings,
                               const catalogue::TServerInfo& serverInfo);

// The 764 bytes. Texts longer than their field are cut to its capacity in bytes.
QByteArray EncodeLaunchRecord(const TLaunchRecord& record);
// The inverse; nothing when `bytes` is not 764 bytes long.
std::optional<TLaunchRecord> DecodeLaunchRecordBytes(const QByteArray& bytes);

// The text on the client's command line: the record enciphered under the launch passphrase,
// in Base64. A fresh IV each time, so two texts of one record differ.
QString EncryptedLaunchRecordText(const TLaunchRecord& record);
// Reads such a text back. A text that is not Base64 of a 772-byte ciphertext, or whose plain
// bytes lack the record's constants (another passphrase, another file), gives nothing and a
// reason in `error`.
std::optional<TLaunchRecord> DecodeLaunchRecord(const QString& base64, QString* error = nullptr);

// The client's command line as one text: game directory, executable name, a blank, the
// record. The directory ends with its separator and is not quoted.
QString LaunchCommandLine(const QString& gameDirectory, const QString& executableName,
                          const QString& recordText);

// The record's fields as JSON, under the member names above. The key's bytes are shown as
// Latin-1 text, one character per byte.
QJsonObject LaunchRecordToJson(const TLaunchRecord& record);

}  // namespace ostra::launch
