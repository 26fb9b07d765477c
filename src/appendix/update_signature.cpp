/*
 * Makes, reads and checks the operator's Ed25519 update keys and signatures through OpenSSL's EVP
 * interface. Keys are handled as raw 32-byte values: the text forms are a prefix plus strict
 * Base64, and PEM files are turned into the same raw bytes through ReadPem and RawKey. Signing and
 * verifying rebuild an EVP key from those raw bytes on each call, and each OpenSSL handle is owned
 * by a unique_ptr with its matching free function. Paths that touch OpenSSL's error queue clear
 * it, so that one call's error does not surface in a later report.
 */
#include "appendix/update_signature.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace ostra::appendix {
namespace {

constexpr char kPrivatePrefix[] = "ed25519-private:";

struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
struct MdCtxFree {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
struct BioFree {
    void operator()(BIO* p) const { BIO_free(p); }
};

const unsigned char* Bytes(const QByteArray& a) {
    return reinterpret_cast<const unsigned char*>(a.constData());
}

// Takes the oldest queued OpenSSL error, or an empty text when the queue is empty, clears the
// rest, and gives "what: reason".
QString OpenSslError(const char* what) {
    const unsigned long code = ERR_get_error();
    char text[256] = {};
    if (code)
        ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QLatin1String(text));
}

void SetError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Strict Base64 of exactly `size` bytes.
std::optional<QByteArray> DecodeExact(QByteArrayView text, int size) {
    // Surrounding white space is dropped and any other non-Base64 character fails; a 32-byte key
    // is 44 characters and a 64-byte signature is 88.
    const auto decoded = QByteArray::fromBase64Encoding(
        text.trimmed().toByteArray(),
        QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != size)
        return std::nullopt;
    return decoded.decoded;
}

std::optional<QByteArray> RawKey(EVP_PKEY* key, bool privateHalf) {
    // Both halves of an Ed25519 key are 32 bytes, the private one being the seed, so one buffer
    // size serves both; OpenSSL writes the real length back and any other length is refused.
    QByteArray raw(kEd25519KeySize, '\0');
    size_t length = size_t(raw.size());
    auto* out = reinterpret_cast<unsigned char*>(raw.data());
    const int ok = privateHalf ? EVP_PKEY_get_raw_private_key(key, out, &length)
                               : EVP_PKEY_get_raw_public_key(key, out, &length);
    if (ok != 1 || length != size_t(kEd25519KeySize))
        return std::nullopt;
    return raw;
}

Pkey ReadPem(const QByteArray& text, bool privateHalf) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(text.constData(), int(text.size())));
    if (!bio)
        return nullptr;
    Pkey key(privateHalf ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                         : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // A failed read leaves errors in OpenSSL's queue, and clearing it keeps them out of a later
    // OpenSslError. A PEM that reads but holds another key type, such as RSA, gives null.
    ERR_clear_error();
    if (key && EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

}  // namespace

QString FormatUpdateKey(const QByteArray& publicKey) {
    return QLatin1String(kUpdateKeyPrefix) + QString::fromLatin1(publicKey.toBase64());
}

std::optional<QByteArray> ParseUpdateKey(const QString& text) {
    // The prefix is matched after trimming, so text with leading or trailing white space around
    // "ed25519:..." still parses.
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1String(kUpdateKeyPrefix)))
        return std::nullopt;
    return DecodeExact(trimmed.mid(int(qstrlen(kUpdateKeyPrefix))).toLatin1(), kEd25519KeySize);
}

bool NamesUpdateKey(const QString& reservedText) {
    // Only the prefix is checked: "ed25519:" followed by bad Base64 still names a key, and
    // RecordRefusals then reports it because ParseUpdateKey fails.
    return reservedText.trimmed().startsWith(QLatin1String(kUpdateKeyPrefix));
}

std::optional<UpdateKeyPair> GenerateUpdateKeyPair(QString* error) {
    Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!key) {
        SetError(error, OpenSslError("cannot make an Ed25519 key"));
        return std::nullopt;
    }
    auto privateKey = RawKey(key.get(), true);
    auto publicKey = RawKey(key.get(), false);
    if (!privateKey || !publicKey) {
        SetError(error, OpenSslError("cannot read the new key"));
        return std::nullopt;
    }
    return UpdateKeyPair{*privateKey, *publicKey};
}

QByteArray FormatPrivateKeyFile(const QByteArray& privateKey) {
    return QByteArray(kPrivatePrefix) + privateKey.toBase64() + '\n';
}

std::optional<QByteArray> ParsePrivateKeyFile(const QByteArray& text, QString* error) {
    const QByteArray trimmed = text.trimmed();
    if (trimmed.startsWith(kPrivatePrefix)) {
        if (auto raw = DecodeExact(QByteArrayView(trimmed).sliced(qstrlen(kPrivatePrefix)),
                                   kEd25519KeySize))
            return raw;
    } else if (trimmed.startsWith("-----BEGIN")) {
        // The PEM reader gets the untrimmed text; the trimmed copy served only to recognise which
        // form the file is in.
        if (Pkey key = ReadPem(text, true))
            if (auto raw = RawKey(key.get(), true))
                return raw;
    }
    SetError(error, QStringLiteral("not an Ed25519 private key (\"%1\" and Base64 of 32 bytes, "
                                   "or PEM)")
                        .arg(QLatin1String(kPrivatePrefix)));
    return std::nullopt;
}

std::optional<QByteArray> ParsePublicKeyFile(const QByteArray& text, QString* error) {
    const QByteArray trimmed = text.trimmed();
    // A public key file counts as PEM when it begins with the PEM marker; anything else must be
    // the record's one-line text.
    if (trimmed.startsWith("-----BEGIN")) {
        if (Pkey key = ReadPem(text, false))
            if (auto raw = RawKey(key.get(), false))
                return raw;
    } else if (auto raw = ParseUpdateKey(QString::fromLatin1(trimmed))) {
        return raw;
    }
    SetError(error,
             QStringLiteral("not an Ed25519 public key (\"%1\" and Base64 of 32 bytes, or PEM)")
                 .arg(QLatin1String(kUpdateKeyPrefix)));
    return std::nullopt;
}

std::optional<QByteArray> PublicKeyOf(const QByteArray& privateKey, QString* error) {
    // The public half is derived from the seed; OpenSSL refuses an Ed25519 private key of any
    // length other than 32 bytes.
    Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, Bytes(privateKey),
                                          size_t(privateKey.size())));
    auto raw = key ? RawKey(key.get(), false) : std::nullopt;
    if (!raw)
        SetError(error, OpenSslError("not a usable Ed25519 private key"));
    return raw;
}

std::optional<QByteArray> SignUpdate(const QByteArray& privateKey, const QByteArray& message,
                                     QString* error) {
    Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, Bytes(privateKey),
                                          size_t(privateKey.size())));
    MdCtx ctx(EVP_MD_CTX_new());
    // Ed25519 signs the whole message in one step, so no digest is named; the 64 bytes go out as
    // 88 Base64 characters and a line end.
    QByteArray signature(kEd25519SignatureSize, '\0');
    size_t length = size_t(signature.size());
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       Bytes(message), size_t(message.size())) != 1 ||
        length != size_t(kEd25519SignatureSize)) {
        SetError(error, OpenSslError("cannot sign"));
        return std::nullopt;
    }
    return signature.toBase64() + '\n';
}

bool VerifyUpdateSignature(const QByteArray& publicKey, const QByteArray& message,
                           const QByteArray& signatureText) {
    // Sizes are checked before OpenSSL is touched, so a wrong-length key or signature simply gives
    // false.
    const auto signature = DecodeExact(signatureText, kEd25519SignatureSize);
    if (!signature || publicKey.size() != kEd25519KeySize)
        return false;
    Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, Bytes(publicKey),
                                         size_t(publicKey.size())));
    MdCtx ctx(EVP_MD_CTX_new());
    const bool ok = key && ctx &&
                    EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
                    EVP_DigestVerify(ctx.get(), Bytes(*signature), size_t(signature->size()),
                                     Bytes(message), size_t(message.size())) == 1;
    // A signature that does not verify can leave entries in OpenSSL's queue; they are cleared so
    // that the boolean is the only report.
    ERR_clear_error();
    return ok;
}

}  // namespace ostra::appendix
