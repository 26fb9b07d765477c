/*
 * Runs a loopback game server on its own thread for launcher tests. Each accepted connection is
 * greeted with a handshake challenge, shaped as the script asks. Framed client messages are read
 * from it, the first well-formed one is checked as the handshake answer, and the script's replies
 * follow once that answer checks out. Other threads reach the loop only through fields under
 * mutex_ and a wake call that interrupts poll. clients_ is used by Run's thread and, after the
 * join, by Stop.
 */
#include "devserver/game_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "link/frame_buffer.h"
#include "link/handshake.h"
#include "link/message_coder.h"

namespace ostra::devserver {
namespace {

// Loops because send may take fewer bytes than given; it gives up quietly on an error or zero.
// MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE.
void WriteAll(int fd, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

}  // namespace

// Stop returns at once for a server that was never started.
GameServer::~GameServer() {
    Stop();
}

QByteArray GameServer::ReplyFrame(int ident, int recog, const QByteArray& body) {
    link::TDefaultMessage message;
    message.Ident = std::uint16_t(ident);
    message.Recog = recog;
    // The message header goes through the coder, the body is appended unchanged, and the whole is
    // framed.
    const QByteArray content = link::TMessageCoder().EncodeMessage(message) + body;
    return link::ServerFrame(content);
}

int GameServer::Start(int port) {
    port_ = listener_.Open(port);
    // No thread is started on failure, so Stop then does nothing.
    if (port_ < 0)
        return -1;
    thread_ = std::thread([this] { Run(); });
    return port_;
}

void GameServer::Stop() {
    if (!thread_.joinable())
        return;
    // The flag is set and poll woken so the loop ends without waiting out its timeout. Sockets are
    // closed only after the join, once the thread can no longer touch them.
    stopping_ = true;
    listener_.Wake();
    thread_.join();
    for (Client& c : clients_) ::close(c.fd);
    clients_.clear();
    listener_.Close();
}

void GameServer::SetScript(const GameServerScript& script) {
    QMutexLocker lock(&mutex_);
    script_ = script;
}

void GameServer::SendToAll(const QByteArray& bytes) {
    {
        QMutexLocker lock(&mutex_);
        // Queued here; Run writes the bytes on its next wake, to the clients connected at that
        // moment.
        outbox_ << bytes;
    }
    listener_.Wake();
}

void GameServer::CloseAll() {
    {
        QMutexLocker lock(&mutex_);
        // Run reads and resets this flag, so one call closes the connections open at that time.
        closeAll_ = true;
    }
    listener_.Wake();
}

QStringList GameServer::Log() const {
    QMutexLocker lock(&mutex_);
    return log_;
}

int GameServer::Connections() const {
    QMutexLocker lock(&mutex_);
    return connections_;
}

void GameServer::Record(const QString& line) {
    {
        QMutexLocker lock(&mutex_);
        log_ << line;
    }
    // Called outside the lock on the recording thread, which is mostly the server's thread.
    if (onLog)
        onLog(line);
}

void GameServer::Greet(Client& client) {
    GameServerScript script;
    {
        QMutexLocker lock(&mutex_);
        // A copy, so a SetScript during the greeting cannot change it half-way.
        script = script_;
    }
    client.token = link::NewHandshakeToken();
    QByteArray frame = link::ServerFrame(link::HandshakeChallenge(client.token));
    // Drops the frame's last byte.
    if (script.challengeWithoutEnd)
        frame.chop(1);
    if (script.junkBeforeChallenge)
        frame.prepend("junk");
    if (script.splitChallenge) {
        // Split at half: a 41-byte frame goes as 20 bytes, then 21.
        WriteAll(client.fd, frame.left(frame.size() / 2));
        ::usleep(50000);  // the launcher sees two reads
        WriteAll(client.fd, frame.mid(frame.size() / 2));
    } else {
        WriteAll(client.fd, frame);
    }
    // shutdown rather than close: the descriptor stays valid, so the next poll reports it, Receive
    // reads 0 and logs "disconnect".
    if (script.closeAfterChallenge) {
        ::shutdown(client.fd, SHUT_RDWR);
    }
}

void GameServer::Receive(Client& client) {
    char chunk[4096];
    const ssize_t n = ::recv(client.fd, chunk, sizeof chunk, 0);
    // Zero or an error ends the client; fd -1 makes Run remove it on this pass.
    if (n <= 0) {
        Record(QStringLiteral("disconnect"));
        ::close(client.fd);
        client.fd = -1;
        return;
    }
    client.buffer.append(chunk, int(n));
    // One read may hold several frames or only part of one; the unframed rest waits in buffer for
    // the next read.
    for (;;) {
        const link::ExtractedFrame cut = link::ExtractFrame(client.buffer);
        client.buffer = cut.rest;
        if (cut.content.isEmpty())
            break;
        const auto frame = link::SplitClientFrame(cut.content);
        // Frames that cannot be split are skipped and not logged.
        if (!frame)
            continue;
        Record(QStringLiteral("frame %1 %2")
                   .arg(frame->code)
                   .arg(QString::fromLatin1(frame->payload)));
        if (client.answered)
            continue;
        // Set before the check, so only the first well-split frame is ever taken as the answer,
        // even if it fails.
        client.answered = true;
        const bool ok = link::CheckHandshakeAnswer(client.token, frame->payload);
        Record(ok ? QStringLiteral("handshake ok") : QStringLiteral("handshake failed"));
        if (!ok)
            continue;
        QList<QByteArray> replies;
        {
            QMutexLocker lock(&mutex_);
            replies = script_.afterHandshake;
        }
        for (const QByteArray& reply : replies) WriteAll(client.fd, reply);
    }
}

void GameServer::Run() {
    while (!stopping_) {
        // Rebuilt every pass: slot 0 is the listener, slot 1 the wake descriptor, and the clients
        // follow. The 1000 ms timeout rechecks stopping_ at least once a second.
        std::vector<pollfd> fds = {{listener_.Fd(), POLLIN, 0}, {listener_.WakeFd(), POLLIN, 0}};
        for (const Client& c : clients_) fds.push_back({c.fd, POLLIN, 0});
        // A failed poll, for instance one interrupted by a signal, just starts the pass again.
        if (::poll(fds.data(), fds.size(), 1000) < 0)
            continue;
        if (fds[1].revents & POLLIN) {
            listener_.Drain();
            QList<QByteArray> outbox;
            bool closeAll = false;
            {
                QMutexLocker lock(&mutex_);
                outbox.swap(outbox_);
                closeAll = std::exchange(closeAll_, false);
            }
            for (Client& c : clients_) {
                // Queued bytes are written before a requested close, so whatever SendToAll queued
                // earlier still goes out.
                for (const QByteArray& bytes : outbox) WriteAll(c.fd, bytes);
                if (closeAll) {
                    ::close(c.fd);
                    c.fd = -1;
                    Record(QStringLiteral("closed by the server"));
                }
            }
        }
        // Each ready descriptor is matched back to its client by value.
        for (size_t i = 2; i < fds.size(); ++i)
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                for (Client& c : clients_)
                    if (c.fd == fds[i].fd)
                        Receive(c);
        // Closed clients are dropped before any new one is accepted.
        clients_.removeIf([](const Client& c) { return c.fd < 0; });
        if (fds[0].revents & POLLIN) {
            Client client;
            client.fd = ::accept4(listener_.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
            // A failed accept skips the rest of this pass.
            if (client.fd < 0)
                continue;
            {
                QMutexLocker lock(&mutex_);
                ++connections_;
            }
            Record(QStringLiteral("connect"));
            // The greeting is written before the client joins the list, so it is the first thing
            // the connection receives.
            Greet(client);
            clients_ << client;
        }
    }
}

}  // namespace ostra::devserver
