// The wire encoding: the worked examples, Base64's bit layout checked against Qt's Base64 with
// the alphabet swapped, the lenient decoding and the strict check.
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "link/wire_codec.h"

using namespace ostra::link;

namespace {

// Standard Base64 rewritten into the message alphabet, character by character.
QByteArray ViaStandardBase64(const QByteArray& bytes) {
    static const QByteArray kStandard =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray text = bytes.toBase64();
    for (char& c : text)
        if (c != '=')
            c = kMessageAlphabet[kStandard.indexOf(c)];
    return text;
}

}  // namespace

TEST(WireCodec, WorkedExamples) {
    const struct {
        QByteArray bytes, text;
    } cases[] = {{"abc", "WUHh"}, {"ab", "WUG="}, {"a", "WO=="}, {"", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(WireEncodeBytes(c.bytes), c.text);
        EXPECT_EQ(WireDecodeBytes(c.text), c.bytes);
        EXPECT_TRUE(WireTextProblem(c.text).isEmpty());
    }
}

TEST(WireCodec, FollowsBase64LayoutAndRoundTrips) {
    QByteArray all;
    for (int i = 0; i < 256; ++i) all += char(i);
    QByteArray random(32, '\0');
    QRandomGenerator generator(7);
    for (char& c : random) c = char(generator.bounded(256));
    for (const QByteArray& bytes : {all, random, all.left(1), all.right(2), random.left(3)}) {
        const QByteArray text = WireEncodeBytes(bytes);
        EXPECT_EQ(text, ViaStandardBase64(bytes));
        EXPECT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
        EXPECT_FALSE(text.contains('#') || text.contains('!'));
        EXPECT_EQ(WireDecodeBytes(text), bytes);
    }
}

TEST(WireCodec, LineBreaksBetweenGroupsAreSkipped) {
    EXPECT_EQ(WireDecodeBytes("WUHh\r\nWUG="), "abcab");
    EXPECT_EQ(WireDecodeBytes("\nWUHh\n"), "abc");
    EXPECT_TRUE(WireTextProblem("WUHh\r\nWUG=\n").isEmpty());
}

TEST(WireCodec, LenientDecodingStaysInBounds) {
    EXPECT_EQ(WireDecodeBytes("WUHhW"), "abc");    // a lone last character holds no byte
    EXPECT_EQ(WireDecodeBytes("WUHhWU"), "abca");  // a short group reads as padded
    EXPECT_EQ(WireDecodeBytes("WUG"), "ab");
    EXPECT_EQ(WireDecodeBytes("0000").size(), 3);  // outside the alphabet counts as 0
    EXPECT_EQ(WireDecodeBytes("0000"), QByteArray(3, '\0'));
}

TEST(WireCodec, TextHelpersCarryUtf8) {
    const QString text = QStringLiteral("握手 token+/=");
    EXPECT_EQ(WireEncodeText(text), WireEncodeBytes(text.toUtf8()));
    EXPECT_EQ(WireDecodeText(WireEncodeText(text)), text);
}

TEST(WireCodec, ProblemsAreNamed) {
    const char* bad[] = {"WUH", "WUHhW", "WUH0", "WU=h", "W===", "WUH#", "WU\nHh"};
    for (const char* text : bad) EXPECT_FALSE(WireTextProblem(text).isEmpty()) << text;
}
