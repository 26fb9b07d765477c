// Dotted versions compared part by part as numbers.
#include <gtest/gtest.h>

#include "launch/version_compare.h"

using ostra::launch::CompareVersion;

TEST(VersionCompare, Table) {
    const struct {
        const char *a, *b;
        int expected;
    } cases[] = {
        {"1.0.0.10", "1.0.0.9", 1},  // numbers, not text
        {"1.0.0.9", "1.0.0.10", -1}, {"1.2.3.4", "1.2.3.4", 0}, {"2.0", "1.9", 1},
        {"1.0.0", "1.0.0.0", -2},    {"1.0.0.0", "", -2},       {"", "", 0},
        {"1.x", "1.0", -1},  // a part that is not a number counts as -1
        {"1.x", "1.-1", 0},          {"1..2", "1.0.2", -1},     {"01.2", "1.2", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareVersion(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected)
            << c.a << " vs " << c.b;
}
