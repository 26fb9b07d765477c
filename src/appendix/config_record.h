// The launcher configuration record: the operator's settings, 2332 bytes, carried enciphered in
// the executable appendix. Short strings are a length byte and ANSI text; integers are 32-bit
// little-endian.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <span>

namespace ostra::appendix {

inline constexpr int kConfigRecordSize = 2332;
inline constexpr int kConfigBlockSize = 2348;  // the record under two codec layers

struct TLauncherConfig {
    // The reserved text at offset 0: the operator's update-signing public key ("ed25519:" +
    // Base64), or empty; see update_signature.h.
    QString sUpdateKey;
    QString sTitle;
    QString ServerListURL;
    QString ServerListURL2;
    QString ServerListURL3;
    qint32 nSkinSize = 0;
    qint32 nSkinOffset = 0;
    QString sAppName;
    QString sHomePage;
    QString sConfigAddress;
    QString sGameAddress;
    QString sSignKey;
    qint32 nGMNum = 0;
    qint32 nGMChannel = 0;
    QString sPlatform;
    QString sCpGameId;
    QString sSubject;
    QString sGameId;
    QString sAgentId;
    QString sPlaceId;
    QString sPromoteId;
    QString sSdkAppId;
    QString sSdkAppKey;
    QString sSdkChannel;

    bool operator==(const TLauncherConfig&) const = default;
};

// One field of the record: where it lies and which member holds it.
struct ConfigField {
    const char* name;
    int offset;
    int capacity;  // characters (bytes) of a short string; 0 for an integer
    QString TLauncherConfig::*text = nullptr;
    qint32 TLauncherConfig::*number = nullptr;
};

std::span<const ConfigField> ConfigFields();
const ConfigField* FindConfigField(QStringView name);

// The record's bytes. Texts too long for their field are cut at the field's capacity; callers
// that must not lose text check with ConfigRecordProblems first.
QByteArray EncodeConfigRecord(const TLauncherConfig& record);
// Reads the first kConfigRecordSize bytes; a short input counts as zeros beyond its end.
TLauncherConfig DecodeConfigRecord(const QByteArray& bytes);
// Texts that do not fit their field or the ANSI code page, one message per field.
QStringList ConfigRecordProblems(const TLauncherConfig& record);

// The configuration block: the record enciphered with the inner, then the outer passphrase.
QByteArray EncodeConfigBlock(const TLauncherConfig& record);
TLauncherConfig DecodeConfigBlock(const QByteArray& block);
// Why an enciphered block cannot be the operator's record (empty when it can): a length byte
// past its field, a text that is not valid in the code page, no title. A block damaged in
// transit deciphers to noise that fails these checks.
QString ConfigBlockDamage(const QByteArray& block);

}  // namespace ostra::appendix
