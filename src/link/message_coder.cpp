/*
 * Enciphers and deciphers message headers with AES-128 in ECB mode through OpenSSL. A coder holds
 * an encryption context and a decryption context built from one 16-byte key. Rekey replaces both,
 * and is reached through SetPassWord or UsePasswordFromKey. DecodeMessage and EncodeMessage run
 * the 32-byte block pair through RunBlocks and the wire codec.
 */
#include "link/message_coder.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "appendix/passphrase_codec.h"
#include "link/wire_codec.h"
#include "ostra/build_config.h"
#include "platform/ansi_text.h"

namespace ostra::link {
namespace {

constexpr int kKeyBytes = 16;
constexpr int kBlockBytes = 16;

// ECB without padding: every block on its own, as the protocol wants.
EVP_CIPHER_CTX* NewContext(const unsigned char* key, bool encrypt) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (context == nullptr ||
        EVP_CipherInit_ex(context, EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0) !=
            1 ||
        EVP_CIPHER_CTX_set_padding(context, 0) != 1) {
        EVP_CIPHER_CTX_free(context);
        // The context is freed before throwing, including when it is null, which
        // EVP_CIPHER_CTX_free accepts.
        throw std::runtime_error("AES-128 is not available");
    }
    return context;
}

QByteArray RunBlocks(EVP_CIPHER_CTX* context, QByteArrayView in) {
    if (in.size() % kBlockBytes != 0)
        throw std::invalid_argument("AES-128 takes whole 16-byte blocks");
    QByteArray out(in.size(), Qt::Uninitialized);
    int written = 0;
    if (in.isEmpty())
        return out;
    // Re-initialising with no cipher and no key keeps the schedule and clears any state.
    if (EVP_CipherInit_ex(context, nullptr, nullptr, nullptr, nullptr, -1) != 1 ||
        EVP_CipherUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &written,
                         reinterpret_cast<const unsigned char*>(in.data()), int(in.size())) != 1 ||
        written != in.size())
        throw std::runtime_error("AES-128 failed");
    // Update alone suffices: with padding off and whole blocks, every input block comes out at
    // once, and the written check confirms it.
    return out;
}

}  // namespace

QByteArray DefaultMessagePassword() {
    return QByteArray(build::kMessagePassword);
}

void TMessageCoder::ContextFree::operator()(EVP_CIPHER_CTX* context) const {
    EVP_CIPHER_CTX_free(context);
}

TMessageCoder::TMessageCoder() {
    Rekey(DefaultMessagePassword());
}

TMessageCoder::~TMessageCoder() = default;
TMessageCoder::TMessageCoder(TMessageCoder&&) noexcept = default;
TMessageCoder& TMessageCoder::operator=(TMessageCoder&&) noexcept = default;

bool TMessageCoder::SetPassWord(const QByteArray& password) {
    // The whole password is compared, not only its first 16 bytes, so two passwords that share
    // those bytes still rekey, to the same key.
    if (password == FPassWord)
        return false;
    Rekey(password);
    return true;
}

void TMessageCoder::Rekey(const QByteArray& password) {
    // A 5-byte password gives those 5 bytes plus 11 zero bytes; a 20-byte one loses its last 4.
    QByteArray key = password.left(kKeyBytes);
    key.resize(kKeyBytes, '\0');
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    // Both schedules are built before either is replaced, so a failure leaves the old pair.
    Context encrypt(NewContext(k, true));
    Context decrypt(NewContext(k, false));
    FECKey128 = std::move(encrypt);
    FDCKey128 = std::move(decrypt);
    FPassWord = password;
}

void TMessageCoder::UsePasswordFromKey(const QString& key) {
    // The key goes through ToAnsi and back to text before DecryptStringLong, and the opened text
    // goes through ToAnsi again to give the password bytes.
    const QString plain = appendix::DecryptStringLong(QString::fromLatin1(platform::ToAnsi(key)));
    if (!plain.isEmpty())
        SetPassWord(platform::ToAnsi(plain));
}

TDefaultMessage TMessageCoder::DecodeMessage(QByteArrayView text) const {
    // Decoded bytes beyond 32 are ignored and a shorter text is zero-filled, so decryption always
    // gets two whole blocks; the header comes from the first 12 plain bytes.
    QByteArray buffer = WireDecodeBytes(text).left(kEncodedMessageBytes);
    buffer.resize(kEncodedMessageBytes, '\0');
    return DefaultMessageFromBytes(DecryptBlocks(buffer));
}

QByteArray TMessageCoder::EncodeMessage(const TDefaultMessage& message) const {
    QByteArray plain = DefaultMessageBytes(message);
    plain.resize(kEncodedMessageBytes, '\0');
    // 12 header bytes plus 20 zeros make 32 bytes, which wire-encode to 44 characters.
    return WireEncodeBytes(EncryptBlocks(plain));
}

QByteArray TMessageCoder::EncryptBlocks(QByteArrayView plain) const {
    return RunBlocks(FECKey128.get(), plain);
}

QByteArray TMessageCoder::DecryptBlocks(QByteArrayView cipher) const {
    return RunBlocks(FDCKey128.get(), cipher);
}

}  // namespace ostra::link
