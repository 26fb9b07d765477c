// The message coder: AES-128 keyed from a password, applied to the 32-byte block pair that
// carries a message header on the wire. The launcher decodes the headers of server replies;
// the reference game server encodes them, so both directions live here.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

#include "link/default_message.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace ostra::link {

// An enciphered header is 32 bytes (two AES blocks), 44 characters of wire text.
inline constexpr int kEncodedMessageBytes = 32;
inline constexpr int kEncodedMessageLength = 44;

// The build's default password (only its first 16 bytes take part in the key).
QByteArray DefaultMessagePassword();

// Not safe for use from several threads at once; give each thread or connection its own.
// A moved-from coder can only be destroyed or assigned to.
class TMessageCoder {
  public:
    // Starts with the default password.
    TMessageCoder();
    ~TMessageCoder();
    TMessageCoder(TMessageCoder&&) noexcept;
    TMessageCoder& operator=(TMessageCoder&&) noexcept;

    // The key is the first 16 bytes of the password, zero-padded. Returns false, and keeps the
    // key schedules as they are, when the password is the one in force already.
    bool SetPassWord(const QByteArray& password);
    const QByteArray& PassWord() const { return FPassWord; }

    // Sets the password from a game server's enciphered key (the long-passphrase string form).
    // A key that opens to an empty text leaves the password in force.
    void UsePasswordFromKey(const QString& key);

    // The header of a wire text: the first 32 decoded bytes (zeros beyond a shorter text), each
    // 16-byte block decrypted on its own. Nothing is validated: text of another alphabet or
    // key gives a header of arbitrary values.
    TDefaultMessage DecodeMessage(QByteArrayView text) const;
    // The inverse: the header, 20 zero bytes, both blocks encrypted, as 44 characters.
    QByteArray EncodeMessage(const TDefaultMessage& message) const;

    // AES-128 over whole 16-byte blocks, each on its own (no chaining, no IV). Throws
    // std::invalid_argument when the size is not a multiple of 16.
    QByteArray EncryptBlocks(QByteArrayView plain) const;
    QByteArray DecryptBlocks(QByteArrayView cipher) const;

  private:
    struct ContextFree {
        void operator()(EVP_CIPHER_CTX* context) const;
    };
    using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

    void Rekey(const QByteArray& password);

    QByteArray FPassWord;
    Context FECKey128;  // encryption key schedule
    Context FDCKey128;  // decryption key schedule
};

}  // namespace ostra::link
