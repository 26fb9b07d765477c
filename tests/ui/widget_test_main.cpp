// Entry of the window tests: a widget application (offscreen), with the browser engine prepared
// as the launcher prepares it. Linking this main keeps the support library's (a GUI-only
// application) out of the program.
#include <QApplication>

#include <gtest/gtest.h>

#include "platform/termination.h"
#include "support/isolated_user.h"
#include "ui/web_engine_setup.h"

#if defined(__SANITIZE_ADDRESS__)
// The browser engine frees some of its own objects through a base of another size when a page
// goes (inside libQt6WebEngineCore, none of our code on the stack); AddressSanitizer's check of
// matching sizes is turned off for this program only, which is the one that runs the engine.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
#endif

namespace {

// A window test that presses the close button asks the launcher to end; the next test starts
// afresh.
class TerminationReset : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        ostra::platform::WithdrawTerminationRequest();
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never the real user's folders, nor a real launcher's lock.
    const ostra::test::IsolatedUser user;
    ostra::ui::PrepareWebEngine();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TerminationReset);
    return RUN_ALL_TESTS();
}
