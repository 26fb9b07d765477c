// The passphrase block codec against published Blowfish answers and a block-by-block reference
// of the format (CBC, the tail rule, 8-bit CFB) written straight from its definition.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#include <openssl/sha.h>

#include <QBuffer>

#include <gtest/gtest.h>

#include "appendix/passphrase_codec.h"

using namespace ostra::appendix;

namespace {

// A passphrase whose UTF-16LE bytes are exactly `key` (an even number of bytes).
QString PassphraseOfKey(const QByteArray& key) {
    QString text;
    for (int i = 0; i + 1 < key.size(); i += 2)
        text += QChar(char16_t(uchar(key[i]) | (uchar(key[i + 1]) << 8)));
    return text;
}

const QByteArray kZeroIv(8, '\0');

// One block through OpenSSL, as the reference's only primitive.
QByteArray Block(const QByteArray& key, const QByteArray& in, int direction) {
    BF_KEY k;
    BF_set_key(&k, key.size(), reinterpret_cast<const unsigned char*>(key.constData()));
    QByteArray out(8, '\0');
    BF_ecb_encrypt(reinterpret_cast<const unsigned char*>(in.constData()),
                   reinterpret_cast<unsigned char*>(out.data()), &k, direction);
    return out;
}

QByteArray Xor(const QByteArray& a, const QByteArray& b) {
    QByteArray r(a.size(), '\0');
    for (int i = 0; i < a.size(); ++i) r[i] = char(a[i] ^ b[i]);
    return r;
}

// The format as defined, one block at a time.
QByteArray ReferenceEncrypt(const QByteArray& key, const QByteArray& p, const QByteArray& iv) {
    const int L = p.size();
    if (L == 0)
        return {};
    QByteArray body;
    if (L < 8) {
        QByteArray reg = iv;
        for (char byte : p) {
            char c = char(byte ^ Block(key, reg, BF_ENCRYPT)[0]);
            body += c;
            reg = reg.mid(1) + c;
        }
        return iv + body;
    }
    const int k = L / 8, m = L % 8;
    QByteArray prev = iv;
    const int plainBlocks = m == 0 ? k : k - 1;
    for (int i = 0; i < plainBlocks; ++i) {
        prev = Block(key, Xor(p.mid(8 * i, 8), prev), BF_ENCRYPT);
        body += prev;
    }
    if (m != 0) {
        QByteArray x = Block(key, Xor(p.mid(8 * (k - 1), 8), prev), BF_ENCRYPT);
        QByteArray y = Block(key, Xor(p.mid(8 * k) + x.mid(m), prev), BF_ENCRYPT);
        body += y + x.left(m);
    }
    return iv + body;
}

QByteArray Bytes(int n, int seed = 1) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) b[i] = char((i * 37 + seed * 11) & 0xFF);
    return b;
}

}  // namespace

TEST(PassphraseCodec, PublishedBlowfishAnswers) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    // Schneier's and Eric Young's published test data (keys of 2 to 24 bytes).
    const Case cases[] = {
        {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
        {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
        {"3000000000000000", "1000000000000001", "7d856f9a613063f2"},
        {"f0e1", "fedcba9876543210", "e91d21c1d961a6d6"},
        {"f0e1d2c3", "fedcba9876543210", "be1e639408640f05"},
        {"f0e1d2c3b4a59687", "fedcba9876543210", "e87a244e2cc85e82"},
        {"f0e1d2c3b4a5968778695a4b3c2d1e0f", "fedcba9876543210", "93142887ee3be15c"},
        {"f0e1d2c3b4a5968778695a4b3c2d1e0f0011223344556677", "fedcba9876543210",
         "05044b62fa52d080"},
    };
    for (const Case& c : cases) {
        const QByteArray key = QByteArray::fromHex(c.key);
        // One block with a zero IV is E(P): the body is the published ciphertext.
        QByteArray out =
            EncryptBytesWithIv(QByteArray::fromHex(c.plain), PassphraseOfKey(key), kZeroIv);
        EXPECT_EQ(out.mid(8).toHex(), QByteArray(c.cipher)) << c.key;
    }
}

TEST(PassphraseCodec, KeyIsRawUpTo28CharactersAndSha1Above) {
    const QString p28(28, u'k'), p29(29, u'k');
    const QByteArray raw = PassphraseKey(p28);
    EXPECT_EQ(raw.size(), 56);
    EXPECT_EQ(raw.left(4), QByteArray("k\0k\0", 4));
    const QByteArray hashed = PassphraseKey(p29);
    QByteArray utf16(58, '\0');
    for (int i = 0; i < 29; ++i) utf16[2 * i] = 'k';
    QByteArray expected(20, '\0');
    SHA1(reinterpret_cast<const unsigned char*>(utf16.constData()), 58,
         reinterpret_cast<unsigned char*>(expected.data()));
    EXPECT_EQ(hashed, expected);
    EXPECT_EQ(PassphraseKey(QStringLiteral("a")).size(), 2);
}

TEST(PassphraseCodec, EmptyPassphraseIsRefused) {
    try {
        EncryptBytesWithPass("x", QString());
        FAIL() << "no error";
    } catch (const CodecError& e) {
        EXPECT_STREQ(e.what(), "TSimpleCodec.Init - No password.");
    }
    EXPECT_THROW(DecryptStringWithPass(QStringLiteral("AAAA"), QString()), CodecError);
}

TEST(PassphraseCodec, MatchesTheFormatAtEveryLengthBoundary) {
    const QByteArray iv = QByteArray::fromHex("0102030405060708");
    for (const QString& pass : {QStringLiteral("short"), QString(28, u'x'), QString(29, u'x'),
                                QString::fromLatin1("A17F02E9-6D3B-4C8A-9E21-7B5D40C3F618")}) {
        const QByteArray key = PassphraseKey(pass);
        for (int n : {0, 1, 2, 7, 8, 9, 12, 15, 16, 17, 23, 24, 25, 63, 64, 65}) {
            const QByteArray plain = Bytes(n, n);
            const QByteArray out = EncryptBytesWithIv(plain, pass, iv);
            EXPECT_EQ(out, ReferenceEncrypt(key, plain, iv)) << "length " << n;
            EXPECT_EQ(out.size(), n == 0 ? 0 : n + 8);
            EXPECT_EQ(DecryptBytesWithPass(out, pass), plain) << "length " << n;
            // Fresh random IVs: same plaintext, different ciphertexts, same plaintext back.
            const QByteArray random = EncryptBytesWithPass(plain, pass);
            EXPECT_EQ(DecryptBytesWithPass(random, pass), plain);
        }
    }
    EXPECT_NE(EncryptBytesWithPass(Bytes(16), QStringLiteral("p")),
              EncryptBytesWithPass(Bytes(16), QStringLiteral("p")));
}

TEST(PassphraseCodec, ShortCiphertextsAndWrongKeys) {
    EXPECT_TRUE(DecryptBytesWithPass(QByteArray(), QStringLiteral("p")).isEmpty());
    EXPECT_TRUE(DecryptBytesWithPass(QByteArray(7, 'x'), QStringLiteral("p")).isEmpty());
    EXPECT_TRUE(DecryptBytesWithPass(QByteArray(8, 'x'), QStringLiteral("p")).isEmpty());
    // No integrity check: any 8 + L bytes give L bytes.
    const QByteArray cipher = EncryptBytesWithPass(Bytes(21), QStringLiteral("right"));
    const QByteArray wrong = DecryptBytesWithPass(cipher, QStringLiteral("wrong"));
    EXPECT_EQ(wrong.size(), 21);
    EXPECT_NE(wrong, Bytes(21));
}

TEST(PassphraseCodec, StringForms) {
    const QString pass = QStringLiteral("passphrase-of-the-test");
    for (const QString& text : {QString(), QStringLiteral("a"), QStringLiteral("天龙八部 2026!"),
                                QStringLiteral("exactly8"), QString(100, u'z')}) {
        const QString b64 = EncryptStringWithPass(text, pass);
        EXPECT_EQ(DecryptStringWithPass(b64, pass), text);
        // Standard Base64 of IV + UTF-16LE body.
        EXPECT_EQ(QByteArray::fromBase64(b64.toLatin1()).size(),
                  text.isEmpty() ? 0 : text.size() * 2 + 8);
    }
    EXPECT_EQ(DecryptStringLong(EncryptStringLong(QStringLiteral("key"))), QStringLiteral("key"));
}

TEST(PassphraseCodec, StringDecryptionDropsAnOddByteAndStopsAtPadding) {
    const QString pass = QStringLiteral("p");
    const QByteArray cipher = EncryptBytesWithPass(QByteArray("a\0b", 3), pass);
    const QString b64 = QString::fromLatin1(cipher.toBase64());
    EXPECT_EQ(DecryptStringWithPass(b64, pass), QStringLiteral("a"));

    const QString text = QStringLiteral("padded");
    QString padded = EncryptStringWithPass(text, pass);
    ASSERT_TRUE(padded.contains(u'=') || padded.size() % 4 == 0);
    if (!padded.contains(u'='))
        padded += u'=';
    EXPECT_EQ(DecryptStringWithPass(padded + QStringLiteral("QUJD"), pass), text);
}

TEST(PassphraseCodec, StreamAndMemoryForms) {
    const QByteArray plain = Bytes(2340);
    QByteArray cipher = EncryptBytesWithPass(plain, QStringLiteral("stream"));
    QBuffer in(&cipher), out;
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    out.write("head");
    DecryptStreamWithPass(in, out, QStringLiteral("stream"));
    EXPECT_EQ(out.data(), QByteArray("head") + plain);

    const QString b64 = EncryptLaunchRecord(Bytes(764));
    EXPECT_EQ(DecryptBytesWithPass(QByteArray::fromBase64(b64.toLatin1()), LaunchPassphrase()),
              Bytes(764));
}
