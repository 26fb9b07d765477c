// What the fault-injection tests share: a disk that fills up (a file-size limit on this process),
// an HTTP client with short time-outs so a stalled service costs the test a fraction of a
// second, and a timer that proves the main thread's event loop went on while a transfer waited.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <limits>

#include "platform/http_client.h"

namespace ostra::test {

// While it lives, no file of this process can grow beyond `bytes`: a write that crosses the
// limit is cut short and the next fails with EFBIG, as writes do on a full disk. The limit is
// the process's own (no privileges, nothing to mount or clean up); SIGXFSZ is ignored so the
// failing write reports an error instead of ending the process. Other threads of the test are
// bound too, so tests keep it for the one call that should meet the full disk.
class DiskFull {
  public:
    explicit DiskFull(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = std::min(bytes, saved_.rlim_max);
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~DiskFull() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;

  private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};

// The real client with its time-outs capped at `idleMs` and `totalMs`: a test sets them low so
// that a service that stalls is given up on quickly. As made, nothing is capped.
class ShortTimeoutHttp : public platform::IHttpClient {
  public:
    platform::HttpResult Get(const QUrl& url, const platform::HttpOptions& options) override {
        return real_.Get(url, Capped(options));
    }
    platform::HttpResult PostForm(const QUrl& url, const QByteArray& body,
                                  const platform::HttpOptions& options) override {
        return real_.PostForm(url, body, Capped(options));
    }
    platform::HttpOptions Capped(platform::HttpOptions options) const {
        options.idleTimeoutMs = std::min(options.idleTimeoutMs, idleMs);
        options.totalTimeoutMs = std::min(options.totalTimeoutMs, totalMs);
        return options;
    }

    int idleMs = std::numeric_limits<int>::max();
    int totalMs = std::numeric_limits<int>::max();

  private:
    platform::QtHttpClient real_;
};

// Counts the ticks of a 10 ms timer of the calling thread: ticks that happen during a call
// prove the thread's event loop ran (the windows painted) while the call waited.
class TickCounter {
  public:
    TickCounter() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { ++ticks; });
        timer_.start();
    }
    int ticks = 0;

  private:
    QTimer timer_;
};

}  // namespace ostra::test
