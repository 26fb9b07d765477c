// The message coder: AES-128 against the published FIPS-197 answers, the header layout, the
// password rules and the password taken from a server's enciphered key.
#include <gtest/gtest.h>

#include "appendix/passphrase_codec.h"
#include "link/message_coder.h"
#include "link/wire_codec.h"
#include "platform/ansi_text.h"

using namespace ostra;
using namespace ostra::link;

namespace {

QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(hex);
}

TMessageCoder CoderWith(const QByteArray& password) {
    TMessageCoder coder;
    coder.SetPassWord(password);
    return coder;
}

}  // namespace

TEST(MessageCoder, PublishedAesAnswers) {
    const struct {
        const char *key, *plain, *cipher;
    } vectors[] = {
        // FIPS-197 appendix C.1 and appendix B.
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
         "3925841d02dc09fbdc118597196a0b32"},
    };
    for (const auto& v : vectors) {
        TMessageCoder coder = CoderWith(Hex(v.key));
        EXPECT_EQ(coder.EncryptBlocks(Hex(v.plain)).toHex(), v.cipher);
        EXPECT_EQ(coder.DecryptBlocks(Hex(v.cipher)).toHex(), v.plain);
        // Two blocks are two independent blocks.
        EXPECT_EQ(coder.DecryptBlocks(Hex(v.cipher).repeated(2)).toHex(),
                  QByteArray(v.plain) + v.plain);
    }
    EXPECT_THROW(TMessageCoder().EncryptBlocks("short"), std::invalid_argument);
}

TEST(MessageCoder, DecodeMessageReadsTheFirstTwelveBytesLittleEndian) {
    TMessageCoder coder = CoderWith(Hex("000102030405060708090a0b0c0d0e0f"));
    const QByteArray text = WireEncodeBytes(Hex("69c4e0d86a7b0430d8cdb78070b4c55a").repeated(2));
    ASSERT_EQ(text.size(), kEncodedMessageLength);
    const TDefaultMessage m = coder.DecodeMessage(text);
    EXPECT_EQ(m.Recog, 0x33221100);
    EXPECT_EQ(m.Ident, 0x5544);
    EXPECT_EQ(m.Param, 0x7766);
    EXPECT_EQ(m.Tag, 0x9988);
    EXPECT_EQ(m.Series, 0xbbaa);
    // Only the first 32 bytes count: a body after the header changes nothing.
    EXPECT_EQ(coder.DecodeMessage(QByteArray(text + "WUHhWUHh")), m);
}

TEST(MessageCoder, EncodeMessageRoundTrips) {
    TMessageCoder coder;
    const TDefaultMessage reply{-2, 505, 1, 65535, 7};
    const QByteArray text = coder.EncodeMessage(reply);
    EXPECT_EQ(text.size(), kEncodedMessageLength);
    EXPECT_TRUE(WireTextProblem(text).isEmpty());
    EXPECT_EQ(coder.DecodeMessage(text), reply);
    // The 20 bytes after the header are zeros.
    EXPECT_EQ(coder.DecryptBlocks(WireDecodeBytes(text)).mid(12), QByteArray(20, '\0'));
    EXPECT_NE(CoderWith("another password").DecodeMessage(text), reply);
}

TEST(MessageCoder, ShortAndEmptyTextsDecodeWithoutHarm) {
    TMessageCoder coder;
    const TDefaultMessage zeros = DefaultMessageFromBytes(coder.DecryptBlocks(QByteArray(32, 0)));
    EXPECT_EQ(coder.DecodeMessage(""), zeros);
    EXPECT_EQ(coder.DecodeMessage("<<<<"), zeros);  // "<" is 0
    // Characters outside the alphabet count as 0, and a lone last character holds no byte.
    EXPECT_EQ(coder.DecodeMessage("####!!!!\xff\xfe"), zeros);
    const TDefaultMessage m{-2, 505, 1, 65535, 7};
    QByteArray text = coder.EncodeMessage(m);
    EXPECT_EQ(coder.DecodeMessage(QByteArray(text).append('\xff')),
              m);   // a stray character after the message
    text[0] = '#';  // one outside the alphabet inside it
    EXPECT_NE(coder.DecodeMessage(text), m);
}

TEST(MessageCoder, PasswordRules) {
    TMessageCoder coder;
    EXPECT_EQ(coder.PassWord(), "Kd4wQz7mPx2bTn9vLr3hYs6");
    EXPECT_EQ(coder.PassWord(), DefaultMessagePassword());
    EXPECT_FALSE(coder.SetPassWord(DefaultMessagePassword()));
    EXPECT_TRUE(coder.SetPassWord("other"));
    EXPECT_FALSE(coder.SetPassWord("other"));

    // Only the first 16 bytes make the key; fewer are padded with zeros.
    const TDefaultMessage m{1, 2, 3, 4, 5};
    const QByteArray text = TMessageCoder().EncodeMessage(m);
    EXPECT_EQ(CoderWith("Kd4wQz7mPx2bTn9v").DecodeMessage(text), m);
    EXPECT_EQ(CoderWith("Kd4wQz7mPx2bTn9vANYTHING").DecodeMessage(text), m);
    EXPECT_NE(CoderWith("Kd4wQz7mPx2bTn9").DecodeMessage(text), m);
    EXPECT_EQ(CoderWith(QByteArray("abc\0\0", 5)).DecodeMessage(CoderWith("abc").EncodeMessage(m)),
              m);
}

TEST(MessageCoder, PasswordFromServerKey) {
    TMessageCoder coder;
    coder.UsePasswordFromKey(appendix::EncryptStringLong(QStringLiteral("srv-pass-01")));
    EXPECT_EQ(coder.PassWord(), "srv-pass-01");
    coder.UsePasswordFromKey(appendix::EncryptStringLong(QStringLiteral("密码")));
    EXPECT_EQ(coder.PassWord(), platform::ToAnsi(QStringLiteral("密码")));

    // Keys that open to nothing keep the password in force.
    for (const QString& key : {QString(), QStringLiteral("abc"), QStringLiteral("!!!!")}) {
        coder.UsePasswordFromKey(key);
        EXPECT_EQ(coder.PassWord(), platform::ToAnsi(QStringLiteral("密码")));
    }
}
