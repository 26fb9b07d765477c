// The passphrase block codec: Blowfish keyed from a text passphrase, a random 8-byte IV in front,
// CBC with a tail rule for a final partial block, and 8-bit CFB below one block. Its format is
// shared with the operator's build tool and the game client, so every byte must match.
#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

class QIODevice;

namespace ostra::appendix {

class CodecError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Blowfish key bytes of a passphrase: its UTF-16LE bytes when 1 to 56, their SHA-1 above.
// Throws CodecError("TSimpleCodec.Init - No password.") for an empty passphrase.
QByteArray PassphraseKey(const QString& passphrase);

// Raw forms. Encryption draws a fresh random IV; the output is 8 bytes longer than the input
// (an empty input gives an empty output). Decryption of fewer than 8 bytes gives nothing.
QByteArray EncryptBytesWithPass(const QByteArray& plain, const QString& passphrase);
QByteArray DecryptBytesWithPass(const QByteArray& cipher, const QString& passphrase);
// The same with a chosen IV, for checking the format against known answers.
QByteArray EncryptBytesWithIv(const QByteArray& plain, const QString& passphrase,
                              const QByteArray& iv);

// Stream decryption: the whole of `cipher` from its start, appended to `plain`.
void DecryptStreamWithPass(QIODevice& cipher, QIODevice& plain, const QString& passphrase);

// String forms: UTF-16LE text, Base64 ciphertext.
QString EncryptStringWithPass(const QString& plain, const QString& passphrase);
QString DecryptStringWithPass(const QString& base64, const QString& passphrase);
QString EncryptStringLong(const QString& plain);
QString DecryptStringLong(const QString& base64);

// Memory encryption: raw bytes in, Base64 of the ciphertext out.
QString EncryptBufferWithPass(const QByteArray& bytes, const QString& passphrase);
QString EncryptLaunchRecord(const QByteArray& bytes);

// The codec's Base64 reading: groups of four up to the first '='.
QByteArray DecodeCodecBase64(const QString& text);

// The build's passphrases.
QString LongPassphrase();
QString LaunchPassphrase();

}  // namespace ostra::appendix
