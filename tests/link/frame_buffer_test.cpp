// The frame layer: the cutting cases as one table, the receive bound, and the send counter.
#include <gtest/gtest.h>

#include "link/frame_buffer.h"

using namespace ostra::link;

// Bytes before the first "#" are thrown away, and so is junk that ends in "!" with no "#" before
// it; an empty frame "#!" is taken on its own, leaving the rest; inside a frame a second "#"
// counts as content.
TEST(FrameBuffer, ExtractFrame) {
    const struct {
        QByteArray source, content, rest;
    } cases[] = {
        {"", "", ""},          {"#AB!", "AB", ""},         {"#AB!#C!", "AB", "#C!"},
        {"xyz#AB!", "AB", ""}, {"#AB", "", "#AB"},         {"xy#AB", "", "#AB"},
        {"xyz!", "", ""},      {"#!#AB!", "", "#AB!"},     {"#", "", "#"},
        {"!#AB", "", "#AB"},   {"#AB!xyz!", "AB", "xyz!"}, {"##A!", "#A", ""},
    };
    for (const auto& c : cases) {
        const ExtractedFrame frame = ExtractFrame(c.source);
        EXPECT_EQ(frame.content, c.content) << c.source.constData();
        EXPECT_EQ(frame.rest, c.rest) << c.source.constData();
    }
}

// Contents build up across several Append calls and Pending keeps the unfinished remainder; unlike
// ExtractFrame, text without a "#" stays pending, and the empty frame "#!" adds nothing to the
// contents.
TEST(FrameBuffer, CuttingCases) {
    using Contents = QList<QByteArray>;
    const struct {
        QList<QByteArray> reads;
        Contents contents;  // everything the reads yielded, in order
        QByteArray pending;
    } cases[] = {
        {{"#AAA!#BBB!"}, {"AAA", "BBB"}, ""},
        {{"#AB", "C!"}, {"ABC"}, ""},
        {{"xyz#AB!"}, {"AB"}, ""},
        {{"#AB!xyz!"}, {"AB"}, ""},
        {{"#!#AB!"}, {"AB"}, ""},
        {{"#"}, {}, "#"},
        {{"!"}, {}, "!"},      // one character waits
        {{"xyz"}, {}, "xyz"},  // no "!" yet: left untouched
        {{"xyz", "#AB!"}, {"AB"}, ""},
        {{"#AB!#C"}, {"AB"}, "#C"},  // the next frame waits for its end
        {{"#A", "", "B!#C!"}, {"AB", "C"}, ""},
    };
    for (const auto& c : cases) {
        TFrameBuffer buffer;
        Contents got;
        for (const QByteArray& read : c.reads) {
            TFrameBuffer::Batch batch = buffer.Append(read);
            // No case here comes near the bound, so nothing may be dropped.
            EXPECT_EQ(batch.dropped, 0);
            got += batch.contents;
        }
        EXPECT_EQ(got, c.contents) << c.reads.join('|').constData();
        EXPECT_EQ(buffer.Pending(), c.pending) << c.reads.join('|').constData();
    }
}

// After the opening "#", forty 4096-byte chunks go far past kMaxPending, so bytes must be dropped
// while Pending stays within the bound after each Append.
TEST(FrameBuffer, PendingBytesAreBounded) {
    TFrameBuffer buffer;
    const QByteArray chunk(4096, 'A');
    qsizetype dropped = 0;
    buffer.Append("#");
    for (int i = 0; i < 40; ++i) {
        dropped += buffer.Append(chunk).dropped;
        ASSERT_LE(buffer.Pending().size(), TFrameBuffer::kMaxPending);
    }
    EXPECT_GT(dropped, 0);
    // The tail of the endless frame ends with no "#" before it; the next frame comes through.
    TFrameBuffer::Batch batch = buffer.Append("AAAA!#OK!");
    EXPECT_EQ(batch.contents, QList<QByteArray>{"OK"});

    // A frame longer than the bound is dropped even when it arrives whole.
    const QByteArray huge = "#" + QByteArray(TFrameBuffer::kMaxPending + 1, 'B') + "!#C!";
    batch = buffer.Append(huge);
    EXPECT_EQ(batch.contents, QList<QByteArray>{"C"});
    // The dropped count equals the frame's kMaxPending + 1 content bytes; the "#" and "!" around
    // them are not counted.
    EXPECT_EQ(batch.dropped, TFrameBuffer::kMaxPending + 1);
}

// Each TakeClientFrame call writes FCode's digit after "#" and then advances it: 0 comes first,
// then 1 to 9 repeat without returning to 0, so 21 frames give 0, two runs of 1 to 9, then 1 and
// 2.
TEST(FrameBuffer, SendCounterRunsZeroThenOneToNine) {
    std::uint8_t FCode = 0;
    QByteArray digits;
    for (int i = 0; i < 21; ++i) {
        const QByteArray frame = TakeClientFrame(FCode, "P");
        ASSERT_EQ(frame.size(), 4);
        EXPECT_TRUE(frame.startsWith('#') && frame.endsWith("P!"));
        digits += frame[1];
    }
    EXPECT_EQ(digits, "012345678912345678912");
    // ClientFrame takes the code directly and places its digit between "#" and the payload.
    EXPECT_EQ(ClientFrame(0, "WUHh"), "#0WUHh!");
}

TEST(FrameBuffer, ServerSideFrames) {
    EXPECT_EQ(ServerFrame("WUHh"), "#WUHh!");
    // Server frames carry no code digit; splitting a client frame reads the leading digit as the
    // code and fails on an empty frame or one that starts with a letter.
    const auto split = SplitClientFrame("7WUHh");
    ASSERT_TRUE(split.has_value());
    EXPECT_EQ(split->code, 7);
    EXPECT_EQ(split->payload, "WUHh");
    EXPECT_FALSE(SplitClientFrame("").has_value());
    EXPECT_FALSE(SplitClientFrame("WUHh").has_value());
}
