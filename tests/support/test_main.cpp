// Test entry: a Qt application object exists for every test (offscreen), as in the launcher.
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "platform/termination.h"
#include "support/isolated_user.h"

namespace {

// A test that starts a game or presses the close button asks the launcher to end; the next test
// is another launcher and starts afresh.
class TerminationReset : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        ostra::platform::WithdrawTerminationRequest();
    }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Never the real user's folders, nor a real launcher's lock.
    const ostra::test::IsolatedUser user;
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TerminationReset);
    return RUN_ALL_TESTS();
}
