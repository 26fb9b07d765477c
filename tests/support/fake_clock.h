// A clock the test drives: ticks move only when the code under test sleeps or the test says so.
// The wall clock stays the real one, so services that check time stamps accept our requests.
#pragma once

#include <QDateTime>
#include <QList>

#include "platform/clock.h"

namespace ostra::test {

class FakeClock : public platform::IClock {
public:
    qint64 TickMs() const override { return now; }
    QDateTime LocalNow() const override { return QDateTime::currentDateTime(); }
    void Sleep(qint64 ms) override {
        sleeps << ms;
        now += ms;
    }
    void Advance(qint64 ms) { now += ms; }

    qint64 now = 1000000;
    QList<qint64> sleeps;
};

}  // namespace ostra::test
