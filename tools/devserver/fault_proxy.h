// A TCP relay on 127.0.0.1 that puts itself between the launcher and one of the reference services
// (list, account or game server) and misbehaves on the service's side of the conversation: it
// goes silent, passes the answer one byte at a time, or resets the connection part-way through.
// It works on bytes, so one relay serves HTTP and the game link alike; stopping it ends every
// connection at once, so no test waits out a stall.
#pragma once

#include <QMutex>
#include <QString>

#include <atomic>
#include <thread>
#include <vector>

#include "devserver/loopback_listener.h"

namespace ostra::devserver {

struct ProxyFault {
    enum class Mode {
        Pass,   // a plain relay
        Stall,  // after `after` bytes of the answer, nothing more; the connection stays open
        Slow,   // after `after` bytes, one byte at a time with `byteDelayMs` before each
        Reset,  // after `after` bytes, the connection is reset (RST, not an orderly close)
    };
    Mode mode = Mode::Pass;
    qint64 after = 0;     // bytes of the service's answer passed unharmed first
    int byteDelayMs = 1;  // Slow: the pause before each byte; Reset: the pause before the reset
};

class FaultProxy {
  public:
    // Relays to 127.0.0.1:`upstreamPort`.
    explicit FaultProxy(int upstreamPort);
    ~FaultProxy();  // stops
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    // Listens on a free port of 127.0.0.1; the port, or -1.
    int Start();
    void Stop();
    int port() const { return port_; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

    // For connections accepted from now on.
    void SetFault(const ProxyFault& fault);
    // Connections accepted so far.
    int Connections() const { return connections_; }

  private:
    struct Link {
        int client = -1;
        int upstream = -1;
        ProxyFault fault;
        qint64 answered = 0;        // bytes of the answer passed to the client
        std::vector<char> pending;  // answer bytes not passed yet
        qint64 nextByteAtMs = 0;    // Slow: when the next byte may go; Reset: when it comes
        bool upstreamClosed = false;
    };
    void Run();
    void Accept();
    // False when the link is over.
    bool FromClient(Link& link);
    bool FromUpstream(Link& link);
    // Passes what the fault lets through now; false when the link is over.
    bool Flush(Link& link, qint64 nowMs);
    // Answer bytes the fault lets through at `nowMs`.
    static qint64 Allowed(const Link& link, qint64 nowMs);
    static void Close(Link& link, bool reset);

    int upstreamPort_;
    LoopbackListener listener_;
    int port_ = -1;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    mutable QMutex mutex_;  // guards fault_
    ProxyFault fault_;
    std::vector<Link> links_;  // the relay thread's own
};

}  // namespace ostra::devserver
