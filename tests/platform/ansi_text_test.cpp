#include <gtest/gtest.h>

#include "platform/ansi_text.h"

using namespace ostra::platform;

TEST(AnsiText, GbkByDefaultWithQuestionMarksAndReplacementCharacters) {
    EXPECT_EQ(AnsiCodePage(), QStringLiteral("GBK"));
    EXPECT_EQ(ToAnsi(QStringLiteral("A天龙")), QByteArray::fromHex("41ccecc1fa"));
    EXPECT_EQ(FromAnsi(QByteArray::fromHex("41ccecc1fa")), QStringLiteral("A天龙"));
    // Characters GBK lacks become '?', one per character; the rest of the text survives.
    EXPECT_EQ(ToAnsi(QStringLiteral("a\U0001F600b")), QByteArray("a?b"));
    EXPECT_FALSE(CanEncodeAnsi(QStringLiteral("\U0001F600")));
    EXPECT_TRUE(CanEncodeAnsi(QStringLiteral("帐号,\\")));
    // A lone lead byte and an invalid pair decode to U+FFFD without losing what follows.
    EXPECT_EQ(FromAnsi(QByteArray("x\xcc")), QStringLiteral("x\uFFFD"));
    EXPECT_EQ(FromAnsi(QByteArray("\x80\xff"
                                  "ok"))
                  .right(2),
              QStringLiteral("ok"));
    EXPECT_EQ(ToAnsi(QString()), QByteArray());
}
