// The primary display's modes: none where no X display can be opened, and on a display that
// answers (the test's DISPLAY, when there is one) sizes that are real.
#include <gtest/gtest.h>

#include "platform/display_modes.h"

using namespace ostra;

TEST(DisplayModes, NoneWithoutAnXDisplay) {
    const QByteArray saved = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":4711");  // no server listens there
    EXPECT_TRUE(platform::PrimaryDisplayModes().isEmpty());
    qunsetenv("DISPLAY");
    EXPECT_TRUE(platform::PrimaryDisplayModes().isEmpty());
    if (!saved.isNull())
        qputenv("DISPLAY", saved);
}

TEST(DisplayModes, SizesOfTheDisplayThatAnswers) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X display";
    const QList<QSize> modes = platform::PrimaryDisplayModes();
    for (const QSize& mode : modes) {
        EXPECT_GT(mode.width(), 0);
        EXPECT_GT(mode.height(), 0);
    }
}
