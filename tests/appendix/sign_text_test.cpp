#include <gtest/gtest.h>

#include "appendix/sign_text.h"

using namespace ostra::appendix;

TEST(SignText, LowerCaseMd5OfSevenBitAscii) {
    // md5("") and md5("abc") are the RFC 1321 answers.
    EXPECT_EQ(SignText(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(SignText(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    // Characters outside ASCII count as '?', one per character (also beyond the BMP).
    EXPECT_EQ(SevenBitAscii(QStringLiteral("a中b\U0001F600")), QByteArray("a?b?"));
    EXPECT_EQ(SignText(QStringLiteral("中")), SignText(QStringLiteral("?")));
}
