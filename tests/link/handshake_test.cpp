// The handshake end to end: a challenge made by the server's side, answered as the launcher
// does, carried in real frames and checked; and the answer opened step by step with the keys.
#include <gtest/gtest.h>

#include "appendix/passphrase_codec.h"
#include "link/frame_buffer.h"
#include "link/handshake.h"
#include "link/wire_codec.h"
#include "ostra/build_config.h"

using namespace ostra;
using namespace ostra::link;

TEST(Handshake, ChallengeAnsweredAndChecked) {
    const QString token = NewHandshakeToken();
    EXPECT_EQ(token.size(), 32);
    EXPECT_NE(token, NewHandshakeToken());

    // Server frame -> launcher's handshake read -> launcher frame -> server's cut.
    const QByteArray read = ServerFrame(HandshakeChallenge(token));
    const std::optional<QByteArray> answer = HandshakeAnswer(ChallengeOfRead(read));
    ASSERT_TRUE(answer.has_value());
    std::uint8_t FCode = 0;
    TFrameBuffer server;
    const auto contents = server.Append(TakeClientFrame(FCode, *answer)).contents;
    ASSERT_EQ(contents.size(), 1);
    const auto payload = SplitClientFrame(contents[0]);
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->code, 0);

    EXPECT_TRUE(CheckHandshakeAnswer(token, payload->payload));
    EXPECT_FALSE(CheckHandshakeAnswer(NewHandshakeToken(), payload->payload));
    EXPECT_FALSE(CheckHandshakeAnswer(token, "WUHh"));
    EXPECT_FALSE(CheckHandshakeAnswer(token, "#not wire text!"));
}

TEST(Handshake, AnswerIsTheDoubleDigestUnderKeyB) {
    const QString keyA =
        appendix::DecryptStringLong(QString::fromLatin1(build::kHandshakeKeyACipher));
    const QString keyB =
        appendix::DecryptStringLong(QString::fromLatin1(build::kHandshakeKeyBCipher));
    ASSERT_FALSE(keyA.isEmpty());
    ASSERT_FALSE(keyB.isEmpty());
    const QByteArray challenge =
        WireEncodeText(appendix::EncryptStringWithPass(QStringLiteral("abc"), keyA));
    const std::optional<QByteArray> answer = HandshakeAnswer(challenge);
    ASSERT_TRUE(answer.has_value());
    // MD5 hex of MD5 hex of "abc", upper case.
    EXPECT_EQ(appendix::DecryptStringWithPass(WireDecodeText(*answer), keyB),
              QStringLiteral("1CEB3E00BFA610E1C55453734A5C6B7E"));
}

TEST(Handshake, ReadsThatCannotBeOpened) {
    EXPECT_EQ(ChallengeOfRead(""), "");
    EXPECT_EQ(ChallengeOfRead("#"), "");
    EXPECT_EQ(ChallengeOfRead("#WUHh!"), "WUHh");
    EXPECT_FALSE(HandshakeAnswer("not wire text").has_value());
    EXPECT_FALSE(HandshakeAnswer(WireEncodeBytes("\xff\xfe\xfd")).has_value());  // not UTF-8
}
