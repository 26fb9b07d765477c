/*
 * Relays TCP between clients and a loopback upstream on one thread that polls a wake descriptor,
 * the listener and both sockets of every link. Each link copies the fault current when it is
 * accepted; client bytes go straight upstream, while upstream bytes gather in pending and leave
 * only as far as Allowed permits, which is where stalling, pacing and resets happen. Flush sends
 * and decides when a link ends, and Run rebuilds the link list each round, closing links that
 * report themselves over. Stop wakes and joins the thread before closing what is left, so links_
 * has one owner at a time.
 */
#include "devserver/fault_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace ostra::devserver {
namespace {

// Steady clock, so waits do not jump with wall-clock changes; values are only compared and
// subtracted.
qint64 NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

FaultProxy::FaultProxy(int upstreamPort) : upstreamPort_(upstreamPort) {}

FaultProxy::~FaultProxy() {
    Stop();
}

// Open(0) picks a free port; the thread starts only after listening succeeded, so Stop after a
// failed Start does nothing.
int FaultProxy::Start() {
    port_ = listener_.Open(0);
    if (port_ < 0)
        return -1;
    thread_ = std::thread([this] { Run(); });
    return port_;
}

// Returns at once when never started or already stopped; joining first means the links are closed
// only after the relay thread is gone.
void FaultProxy::Stop() {
    if (!thread_.joinable())
        return;
    stopping_ = true;
    listener_.Wake();
    thread_.join();
    // Orderly closes here, even for links whose fault is Reset.
    for (Link& link : links_) Close(link, false);
    links_.clear();
    listener_.Close();
}

void FaultProxy::SetFault(const ProxyFault& fault) {
    QMutexLocker lock(&mutex_);
    fault_ = fault;
}

// A second call does nothing: both descriptors become -1 and only non-negative ones are closed.
void FaultProxy::Close(Link& link, bool reset) {
    if (link.client >= 0) {
        if (reset) {
            // A zero linger time makes close() send RST: the peer sees a reset, not an end.
            const linger abortive{1, 0};
            ::setsockopt(link.client, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        }
        ::close(link.client);
    }
    if (link.upstream >= 0)
        ::close(link.upstream);
    link.client = link.upstream = -1;
}

void FaultProxy::Accept() {
    const int client = ::accept4(listener_.Fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0)
        return;
    // Counted before the upstream connect, so a link that fails to connect still counts.
    ++connections_;
    Link link;
    link.client = client;
    {
        QMutexLocker lock(&mutex_);
        // Copied once, so a later SetFault leaves this link's behaviour unchanged.
        link.fault = fault_;
    }
    // Single bytes must leave as single segments, or a slow answer arrives in one piece.
    int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The upstream socket is blocking, so this connect and later sends to it hold up the relay
    // thread; a failed connect resets the client at once.
    link.upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(upstreamPort_);
    if (::connect(link.upstream, reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
        0) {
        Close(link, true);
        return;
    }
    links_.push_back(std::move(link));
}

// A recv of zero or an error ends the link; data goes upstream whole, looping over short sends.
bool FaultProxy::FromClient(Link& link) {
    char buffer[65536];
    const ssize_t n = ::recv(link.client, buffer, sizeof buffer, 0);
    if (n <= 0)
        return false;
    if (link.upstream < 0)
        return true;  // the service has finished; what the client says now goes nowhere
    for (ssize_t sent = 0; sent < n;) {
        const ssize_t m = ::send(link.upstream, buffer + sent, size_t(n - sent), MSG_NOSIGNAL);
        if (m <= 0)
            return false;
        sent += m;
    }
    return true;
}

// An end or error from upstream only marks the link, so pending bytes still leave under the fault
// and Flush ends the link once they are through.
bool FaultProxy::FromUpstream(Link& link) {
    char buffer[65536];
    const ssize_t n = ::recv(link.upstream, buffer, sizeof buffer, 0);
    if (n <= 0) {
        ::close(link.upstream);
        link.upstream = -1;
        link.upstreamClosed = true;
        return true;
    }
    link.pending.insert(link.pending.end(), buffer, buffer + n);
    return true;
}

// unharmed is what remains of the first `after` bytes: after=100, answered=60 gives 40. Stall and
// Reset send at most that; Slow sends that and then one byte once nextByteAtMs has passed. With
// after=0, Stall sends nothing at all.
qint64 FaultProxy::Allowed(const Link& link, qint64 nowMs) {
    using Mode = ProxyFault::Mode;
    const ProxyFault& f = link.fault;
    const qint64 pending = qint64(link.pending.size());
    const qint64 unharmed = std::max<qint64>(0, f.after - link.answered);
    switch (f.mode) {
        case Mode::Pass:
            return pending;
        case Mode::Stall:
        case Mode::Reset:
            return std::min(pending, unharmed);
        case Mode::Slow:
            if (unharmed > 0)
                return std::min(pending, unharmed);
            // nextByteAtMs starts at 0, so the first paced byte goes at once.
            return pending > 0 && nowMs >= link.nextByteAtMs ? 1 : 0;
    }
    return 0;
}

bool FaultProxy::Flush(Link& link, qint64 nowMs) {
    using Mode = ProxyFault::Mode;
    const ProxyFault& f = link.fault;
    if (const qint64 allowed = Allowed(link, nowMs); allowed > 0) {
        // The client socket is non-blocking: a full buffer gives EAGAIN and the bytes wait for a
        // later round, and a short send leaves the rest in pending.
        const ssize_t n = ::send(link.client, link.pending.data(), size_t(allowed), MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        if (n > 0) {
            link.pending.erase(link.pending.begin(), link.pending.begin() + n);
            link.answered += n;
            // Each paced byte, and the byte that completes `after`, restarts the byteDelayMs wait.
            if (f.mode == Mode::Slow && link.answered >= f.after)
                link.nextByteAtMs = nowMs + f.byteDelayMs;
        }
    }
    // A reset needs leftover answer bytes; an answer no longer than `after` goes through whole and
    // ends normally below.
    if (f.mode == Mode::Reset && link.answered >= f.after && !link.pending.empty()) {
        // A moment for the bytes passed to arrive before the reset overtakes them.
        if (link.nextByteAtMs == 0)
            link.nextByteAtMs = nowMs + f.byteDelayMs;
        if (nowMs >= link.nextByteAtMs) {
            Close(link, true);
            return false;
        }
    }
    // The whole answer is through and the service is done: an orderly end. A stalled answer
    // keeps the connection open until the client gives up.
    if (link.upstreamClosed && link.pending.empty()) {
        // Reached in every mode, Slow included once its last paced byte has gone.
        Close(link, false);
        return false;
    }
    return true;
}

void FaultProxy::Run() {
    while (!stopping_) {
        // Rebuilt each round: index 0 is the wake descriptor, 1 the listener, then client and
        // upstream per link, read below at 2 + 2*i and 3 + 2*i.
        std::vector<pollfd> fds = {{listener_.WakeFd(), POLLIN, 0}, {listener_.Fd(), POLLIN, 0}};
        // With no timed link, poll waits for activity alone.
        int timeout = -1;
        const qint64 now = NowMs();
        for (const Link& link : links_) {
            const bool sendable = Allowed(link, now) > 0;
            // POLLOUT only when Allowed has bytes to send; otherwise a writable client would wake
            // the loop again and again.
            fds.push_back({link.client, short(POLLIN | (sendable ? POLLOUT : 0)), 0});
            fds.push_back({link.upstream, POLLIN, 0});  // -1 once closed: poll skips it
            // A paced answer, and a reset to come, wait on their clock, not on the client.
            const bool timed = link.fault.mode == ProxyFault::Mode::Slow ||
                               (link.fault.mode == ProxyFault::Mode::Reset && link.nextByteAtMs);
            if (timed && !sendable && !link.pending.empty()) {
                // At least 1 ms, so a passed deadline never becomes a zero or negative timeout,
                // and a negative timeout would wait forever.
                const int wait = int(std::max<qint64>(1, link.nextByteAtMs - now));
                timeout = timeout < 0 ? wait : std::min(timeout, wait);
            }
        }
        // A link Accept adds has no entries in this round's fds; it skips the reads but still gets
        // a Flush.
        const size_t polled = links_.size();
        // Any poll error other than EINTR ends the thread, leaving the links for Stop to close.
        if (::poll(fds.data(), nfds_t(fds.size()), timeout) < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            continue;  // stopping: the loop's test ends it
        if (fds[1].revents & POLLIN)
            Accept();
        // Read after poll returns, so deadlines are judged against the moment of waking.
        const qint64 later = NowMs();
        std::vector<Link> kept;
        for (size_t i = 0; i < links_.size(); ++i) {
            Link& link = links_[i];
            bool alive = true;
            if (i < polled) {
                if (fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))
                    alive = FromClient(link);
                if (alive && fds[3 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))
                    alive = FromUpstream(link);
            }
            if (alive)
                alive = Flush(link, later);
            if (alive)
                kept.push_back(std::move(link));
            else
                Close(link, false);
        }
        // Survivors keep their order, matching the fds layout built next round.
        links_ = std::move(kept);
    }
}

}  // namespace ostra::devserver
