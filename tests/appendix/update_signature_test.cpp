// The operator's update signatures: known answers of RFC 8032 (so signatures made by any other
// Ed25519 implementation verify), the key texts of the record and the key files, and what a
// wrong key, message or signature text gives.
#include <gtest/gtest.h>

#include "appendix/config_record.h"
#include "appendix/update_signature.h"

using namespace ostra::appendix;

namespace {

struct Vector {
    const char* secret;
    const char* publicKey;
    const char* message;
    const char* signature;
};
// RFC 8032, section 7.1, tests 1 and 2.
const Vector kVectors[] = {
    {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e06522490155"
     "5fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
    {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
     "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
};

QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

}  // namespace

TEST(UpdateSignature, KnownAnswers) {
    for (const Vector& v : kVectors) {
        const QByteArray message = Hex(v.message);
        EXPECT_EQ(PublicKeyOf(Hex(v.secret), nullptr), Hex(v.publicKey));
        const auto signature = SignUpdate(Hex(v.secret), message, nullptr);
        ASSERT_TRUE(signature);
        EXPECT_EQ(*signature, Hex(v.signature).toBase64() + '\n');
        EXPECT_TRUE(VerifyUpdateSignature(Hex(v.publicKey), message, *signature));
    }
}

TEST(UpdateSignature, WhatDoesNotVerify) {
    const Vector& v = kVectors[1];
    const QByteArray good = Hex(v.signature).toBase64();
    QByteArray flipped = Hex(v.signature);
    flipped[10] = char(flipped[10] ^ 1);
    struct Case {
        const char* name;
        QByteArray key, message, signature;
        bool valid;
    };
    const Case cases[] = {
        {"as signed, with white space around", Hex(v.publicKey), Hex(v.message),
         "  " + good + "\r\n", true},
        {"another message", Hex(v.publicKey), "s", good, false},
        {"another key", Hex(kVectors[0].publicKey), Hex(v.message), good, false},
        {"a bit flipped", Hex(v.publicKey), Hex(v.message), flipped.toBase64(), false},
        {"not Base64", Hex(v.publicKey), Hex(v.message), "%%%", false},
        {"too short", Hex(v.publicKey), Hex(v.message), good.left(40), false},
        {"empty", Hex(v.publicKey), Hex(v.message), "", false},
        {"short key", Hex(v.publicKey).left(31), Hex(v.message), good, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VerifyUpdateSignature(c.key, c.message, c.signature), c.valid) << c.name;
}

TEST(UpdateSignature, KeyTexts) {
    const QByteArray key = Hex(kVectors[0].publicKey);
    const QString text = FormatUpdateKey(key);
    EXPECT_EQ(text, "ed25519:11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=");
    EXPECT_EQ(ParseUpdateKey(text), key);
    EXPECT_EQ(ParsePublicKeyFile(text.toLatin1() + "\n", nullptr), key);
    for (const char* bad :
         {"", "ed25519:", "ed25519:AAAA", "rsa:11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=",
          "ed25519:11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=AAAA"})
        EXPECT_FALSE(ParseUpdateKey(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(NamesUpdateKey("ed25519:whatever"));
    EXPECT_FALSE(NamesUpdateKey(""));
    EXPECT_FALSE(NamesUpdateKey("left by an older tool"));

    // The private key file, ours and PEM (PKCS#8, as openssl genpkey writes it).
    const QByteArray secret = Hex(kVectors[0].secret);
    EXPECT_EQ(ParsePrivateKeyFile(FormatPrivateKeyFile(secret), nullptr), secret);
    const QByteArray pem =
        "-----BEGIN PRIVATE KEY-----\n"
        "MC4CAQAwBQYDK2VwBCIEIJ1hsZ3v/VpguoRK9JLsLMREScVpezJpGXA7rAMcrn9g\n"
        "-----END PRIVATE KEY-----\n";
    EXPECT_EQ(ParsePrivateKeyFile(pem, nullptr), secret);
    QString error;
    EXPECT_FALSE(ParsePrivateKeyFile("ed25519-private:AAAA", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(UpdateSignature, GeneratedPairsSignAndVerify) {
    const auto a = GenerateUpdateKeyPair(nullptr);
    const auto b = GenerateUpdateKeyPair(nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->privateKey, b->privateKey);
    EXPECT_EQ(PublicKeyOf(a->privateKey, nullptr), a->publicKey);
    const QByteArray file = "{\"version\": \"12\"}\r\n";
    const auto signature = SignUpdate(a->privateKey, file, nullptr);
    ASSERT_TRUE(signature);
    EXPECT_TRUE(VerifyUpdateSignature(a->publicKey, file, *signature));
    EXPECT_FALSE(VerifyUpdateSignature(b->publicKey, file, *signature));
}

TEST(UpdateSignature, KeyTravelsInTheReservedField) {
    TLauncherConfig record;
    record.sUpdateKey = FormatUpdateKey(Hex(kVectors[0].publicKey));
    const QByteArray bytes = EncodeConfigRecord(record);
    EXPECT_EQ(uchar(bytes[0]), record.sUpdateKey.size());
    EXPECT_EQ(bytes.mid(1, 8), "ed25519:");
    EXPECT_EQ(bytes.at(101), '\0');  // the title's field is untouched
    EXPECT_EQ(DecodeConfigBlock(EncodeConfigBlock(record)).sUpdateKey, record.sUpdateKey);
}
