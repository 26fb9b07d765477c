// Test entry: a Qt application object exists for every test (offscreen), as in the launcher.
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/termination.h"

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
    // A private runtime folder of the run's own, so tests never meet a real launcher's lock.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid()) {
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    // Nor the user's own configuration (the remembered game directories, the runner).
    QTemporaryDir config, cache, home;
    if (config.isValid())
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // Nor the user's caches, nor anything a program finds through the home folder.
    if (cache.isValid())
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    if (home.isValid())
        qputenv("HOME", QFile::encodeName(home.path()));
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TerminationReset);
    return RUN_ALL_TESTS();
}
