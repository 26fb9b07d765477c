// Time as the launcher sees it: a millisecond tick, the wall clock, and a wait that keeps the
// windows painting. Injected everywhere, so tests drive retries and countdowns without waiting.
#pragma once

#include <QDateTime>

namespace ostra::platform {

class IClock {
  public:
    virtual ~IClock() = default;
    // Milliseconds from an arbitrary start; never goes back.
    virtual qint64 TickMs() const = 0;
    // The local date and time.
    virtual QDateTime LocalNow() const = 0;
    // Waits `ms` milliseconds. Events keep being delivered (windows paint), but no user input
    // except closing the launcher (see wait_loop.h), so the operation that waits is not
    // re-entered by a click; a termination request ends the wait early.
    virtual void Sleep(qint64 ms) = 0;
};

class SystemClock : public IClock {
  public:
    qint64 TickMs() const override;
    QDateTime LocalNow() const override;
    void Sleep(qint64 ms) override;
};

}  // namespace ostra::platform
