#include "platform/termination.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <csignal>

#include "platform/trace.h"
#include "platform/wait_loop.h"

namespace ostra::platform {
namespace {

std::atomic<bool> g_requested{false};
int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
    char c = 1;
    // Only async-signal-safe work here; the notifier turns it into a request on the loop.
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[0], &c, 1);
}

}  // namespace

void RequestTermination() {
    g_requested = true;
    // A retry pause or a request in flight gives way at once; what follows it checks the
    // request and does not start anything new.
    EndWaitLoops();
    // QCoreApplication::quit() before exec() would be lost; a queued call is delivered by the
    // loop once it runs.
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool TerminationRequested() {
    return g_requested;
}

void WithdrawTerminationRequest() {
    g_requested = false;
}

void InstallTerminationSignals() {
    if (g_signalPipe[0] >= 0 || !QCoreApplication::instance())
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto* notifier =
        new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char c;
        [[maybe_unused]] ssize_t n = ::read(g_signalPipe[1], &c, 1);
        Trace(QStringLiteral("termination signal received"));
        RequestTermination();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace ostra::platform
