/*
 * Computes and checks the game link's handshake answer. The launcher opens the challenge with key
 * A and enciphers the token's doubly hashed hex digest under key B. The server makes a token with
 * NewHandshakeToken, sends HandshakeChallenge of it, and checks the reply with
 * CheckHandshakeAnswer, which deciphers under key B and compares against the same digest.
 */
#include "link/handshake.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <openssl/crypto.h>

#include <array>

#include "appendix/passphrase_codec.h"
#include "link/wire_codec.h"
#include "ostra/build_config.h"
#include "platform/ansi_text.h"

namespace ostra::link {
namespace {

QString HandshakeKeyA() {
    return appendix::DecryptStringLong(QString::fromLatin1(build::kHandshakeKeyACipher));
}

QString HandshakeKeyB() {
    return appendix::DecryptStringLong(QString::fromLatin1(build::kHandshakeKeyBCipher));
}

QByteArray Md5Hex(const QByteArray& bytes) {
    // Upper-case hex means the second hash runs over 32 ASCII digits, and the digest is always 32
    // characters.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper();
}

// What the launcher enciphers under key B: the MD5 hex of the MD5 hex of the token.
QString ExpectedDigest(const QString& token) {
    return QString::fromLatin1(Md5Hex(Md5Hex(platform::ToAnsi(token))));
}

// Wire text carrying UTF-8; nothing when it is neither.
std::optional<QString> OpenWireText(QByteArrayView text) {
    // Both checks are needed: invalid characters or a cut-off group are refused before decoding,
    // and bytes that are not valid UTF-8 are refused after it.
    if (!WireTextProblem(text).isEmpty())
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(WireDecodeBytes(text));
    if (utf8.hasError())
        return std::nullopt;
    return decoded;
}

}  // namespace

QByteArray ChallengeOfRead(QByteArrayView read) {
    // A read "#abc!" gives "abc"; the first and last byte are dropped whatever they hold.
    return read.size() < 2 ? QByteArray() : read.sliced(1, read.size() - 2).toByteArray();
}

std::optional<QByteArray> HandshakeAnswer(QByteArrayView frameContent) {
    const std::optional<QString> challenge = OpenWireText(frameContent);
    if (!challenge)
        return std::nullopt;
    try {
        const QString token = appendix::DecryptStringWithPass(*challenge, HandshakeKeyA());
        return WireEncodeText(
            appendix::EncryptStringWithPass(ExpectedDigest(token), HandshakeKeyB()));
    } catch (const appendix::CodecError&) {
        return std::nullopt;  // a key that opens to nothing: the build configuration is wrong
    }
}

QString NewHandshakeToken() {
    std::array<quint32, 4> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QString token;
    // Each word becomes eight zero-padded hex digits, so 0x1a gives "0000001a"; four words make 32
    // digits, which are upper-cased below.
    for (quint32 word : words) token += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return token.toUpper();
}

QByteArray HandshakeChallenge(const QString& token) {
    return WireEncodeText(appendix::EncryptStringWithPass(token, HandshakeKeyA()));
}

bool CheckHandshakeAnswer(const QString& token, QByteArrayView answer) {
    const std::optional<QString> cipher = OpenWireText(answer);
    if (!cipher)
        return false;
    try {
        const QByteArray got = appendix::DecryptStringWithPass(*cipher, HandshakeKeyB()).toLatin1();
        const QByteArray want = ExpectedDigest(token).toLatin1();
        // Sizes are compared first because CRYPTO_memcmp reads want.size() bytes from both
        // buffers; its time does not depend on where the bytes differ.
        return got.size() == want.size() &&
               CRYPTO_memcmp(got.data(), want.data(), want.size()) == 0;
    } catch (const appendix::CodecError&) {
        return false;
    }
}

}  // namespace ostra::link
