/*
 * Implements IClock on Qt: a monotonic tick, the local wall clock, and a sleep that runs an event
 * loop until a single-shot timer quits it.
 */
#include "platform/clock.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "platform/wait_loop.h"

namespace ostra::platform {

qint64 SystemClock::TickMs() const {
    // Started on the first call, so ticks count from then.
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

QDateTime SystemClock::LocalNow() const {
    return QDateTime::currentDateTime();
}

void SystemClock::Sleep(qint64 ms) {
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    RunWaitLoop(loop);
}

}  // namespace ostra::platform
