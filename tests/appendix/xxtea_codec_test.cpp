// XXTEA against the published reference routine of Wheeler and Needham, and the length-word and
// key rules of the byte form.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "appendix/xxtea_codec.h"

using namespace ostra::appendix;

namespace {

// The corrected Block TEA as published (n > 1 encrypts, n < -1 decrypts).
#define MX (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z)))
void ReferenceBtea(uint32_t* v, int n, const uint32_t key[4]) {
    const uint32_t DELTA = 0x9e3779b9;
    uint32_t y, z, sum;
    unsigned p, rounds, e;
    if (n > 1) {
        rounds = 6 + 52 / n;
        sum = 0;
        z = v[n - 1];
        do {
            sum += DELTA;
            e = (sum >> 2) & 3;
            for (p = 0; p < unsigned(n - 1); p++) {
                y = v[p + 1];
                z = v[p] += MX;
            }
            y = v[0];
            z = v[n - 1] += MX;
        } while (--rounds);
    } else if (n < -1) {
        n = -n;
        rounds = 6 + 52 / n;
        sum = rounds * DELTA;
        y = v[0];
        do {
            e = (sum >> 2) & 3;
            for (p = n - 1; p > 0; p--) {
                z = v[p - 1];
                y = v[p] -= MX;
            }
            z = v[n - 1];
            y = v[0] -= MX;
            sum -= DELTA;
        } while (--rounds);
    }
}
#undef MX

QByteArray Bytes(int n) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) b[i] = char(i * 91 + 7);
    return b;
}

}  // namespace

TEST(Xxtea, ReferenceRoutineGivesThePublishedAnswer) {
    uint32_t v[2] = {0, 0};
    const uint32_t key[4] = {0, 0, 0, 0};
    ReferenceBtea(v, 2, key);
    EXPECT_EQ(v[0], 0x053704abu);
    EXPECT_EQ(v[1], 0x575d8c80u);
}

TEST(Xxtea, EncryptionMatchesTheReferenceOnTheLengthWordLayout) {
    const QByteArray key = "0123456789abcdef";
    uint32_t k[4];
    for (int i = 0; i < 4; ++i)
        k[i] = uint32_t(uchar(key[4 * i])) | uint32_t(uchar(key[4 * i + 1])) << 8 |
               uint32_t(uchar(key[4 * i + 2])) << 16 | uint32_t(uchar(key[4 * i + 3])) << 24;
    for (int n : {1, 3, 4, 5, 8, 13, 64, 1000}) {
        const QByteArray data = Bytes(n);
        std::vector<uint32_t> words((n + 3) / 4 + 1, 0);
        for (int i = 0; i < n; ++i) words[i / 4] |= uint32_t(uchar(data[i])) << (8 * (i % 4));
        words.back() = uint32_t(n);
        ReferenceBtea(words.data(), int(words.size()), k);
        QByteArray expected;
        for (uint32_t w : words)
            for (int b = 0; b < 4; ++b) expected += char(w >> (8 * b));
        EXPECT_EQ(XxteaEncrypt(data, key), expected) << n;
        EXPECT_EQ(XxteaDecrypt(expected, key), data) << n;
    }
}

TEST(Xxtea, LengthsAndEdgeCases) {
    const QByteArray key = LauncherXxteaKey();
    EXPECT_EQ(key, QByteArray("Pw8cTn2Qho"));
    EXPECT_EQ(XxteaMarker(), QByteArray("Zk5vRa9e"));
    EXPECT_TRUE(XxteaEncrypt({}, key).isEmpty());
    EXPECT_TRUE(XxteaDecrypt({}, key).isEmpty());
    EXPECT_EQ(XxteaEncrypt("x", key).size(), 8);
    for (int n = 1; n <= 4; ++n) EXPECT_TRUE(XxteaDecrypt(Bytes(n), key).isEmpty()) << n;
    for (int n = 1; n <= 40; ++n) {
        const QByteArray cipher = XxteaEncrypt(Bytes(n), key);
        EXPECT_EQ(cipher.size(), 4 * ((n + 3) / 4 + 1));
        EXPECT_EQ(XxteaDecrypt(cipher, key), Bytes(n)) << n;
    }
}

TEST(Xxtea, KeyIsPaddedOrCutTo16BytesAndCiphertextIsZeroFilled) {
    const QByteArray data = "the server list";
    EXPECT_EQ(XxteaEncrypt(data, "abc"), XxteaEncrypt(data, QByteArray("abc\0\0\0\0", 7)));
    EXPECT_EQ(XxteaEncrypt(data, "0123456789abcdefEXTRA"), XxteaEncrypt(data, "0123456789abcdef"));
    // A ciphertext whose length is not a multiple of 4 counts as zero-filled to whole words: one
    // whose last byte is 0 still deciphers without that byte, and one whose last byte is not 0
    // no longer does.
    QByteArray plain, cipher;
    for (int i = 0; i < 10000 && (cipher.isEmpty() || !cipher.endsWith('\0')); ++i) {
        plain = QByteArray("abcdefgh").append(QByteArray::number(i));
        cipher = XxteaEncrypt(plain, "k");
    }
    ASSERT_TRUE(cipher.endsWith('\0'));
    EXPECT_EQ(XxteaDecrypt(cipher.chopped(1), "k"), plain);
    ASSERT_NE(cipher[cipher.size() - 2], '\0');
    EXPECT_NE(XxteaDecrypt(cipher.chopped(2), "k"), plain);  // the cut byte was not 0
    // Wrong key or a cut text: the length word does not fit, nothing comes out.
    EXPECT_TRUE(XxteaDecrypt(XxteaEncrypt(data, "right"), "wrong").isEmpty());
}
