// The operator's update signatures: an Ed25519 key pair whose public half travels in the
// launcher's configuration record ("ed25519:" + Base64 of the 32-byte key), and detached
// signatures (Base64 of 64 bytes) over the exact bytes of a published version file. All of the
// cryptography is OpenSSL's EVP; the operator's tool makes keys and signatures with it too.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ostra::appendix {

inline constexpr char kUpdateKeyPrefix[] = "ed25519:";
inline constexpr int kEd25519KeySize = 32;
inline constexpr int kEd25519SignatureSize = 64;

// The record's text for a public key, and back. The text must be the prefix and the Base64 of
// exactly 32 bytes; nothing otherwise.
QString FormatUpdateKey(const QByteArray& publicKey);
std::optional<QByteArray> ParseUpdateKey(const QString& text);

// Whether the record's reserved text asks for signed updates: it starts with the prefix. Older
// launchers left the field empty; any other content is not ours and is ignored.
bool NamesUpdateKey(const QString& reservedText);

struct UpdateKeyPair {
    QByteArray privateKey;  // the 32-byte seed
    QByteArray publicKey;   // 32 bytes
};
std::optional<UpdateKeyPair> GenerateUpdateKeyPair(QString* error);

// The private key file's text ("ed25519-private:" + Base64 of the seed), and back; a PEM private
// key (as made by `openssl genpkey -algorithm ed25519`) is read as well.
QByteArray FormatPrivateKeyFile(const QByteArray& privateKey);
std::optional<QByteArray> ParsePrivateKeyFile(const QByteArray& text, QString* error);
// The public key file: the record's text on one line; a PEM public key is read as well.
std::optional<QByteArray> ParsePublicKeyFile(const QByteArray& text, QString* error);
std::optional<QByteArray> PublicKeyOf(const QByteArray& privateKey, QString* error);

// The detached signature's text (Base64 of the 64 bytes and a line end) over `message`.
std::optional<QByteArray> SignUpdate(const QByteArray& privateKey, const QByteArray& message,
                                     QString* error);
// True when `signatureText` (Base64, surrounding white space allowed) is a valid signature of
// `message` by `publicKey`.
bool VerifyUpdateSignature(const QByteArray& publicKey, const QByteArray& message,
                           const QByteArray& signatureText);

}  // namespace ostra::appendix
