// The reference game server: listens on 127.0.0.1, greets every connection with a handshake
// challenge, checks the launcher's answer with the build's keys, and logs what it received.
// Tests can make it send any reply frame and misbehave (split or junk-led frames, frames that
// never end, closing the connection).
#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

#include "devserver/loopback_listener.h"

namespace ostra::devserver {

struct GameServerScript {
    bool splitChallenge = false;       // the challenge in two writes
    bool junkBeforeChallenge = false;  // bytes before "#"
    bool challengeWithoutEnd = false;  // no "!" after the challenge
    bool closeAfterChallenge = false;  // hang up right after greeting
    QList<QByteArray> afterHandshake;  // raw bytes sent once an answer checks out
};

class GameServer {
  public:
    GameServer() = default;
    ~GameServer();  // stops the server
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Binds 127.0.0.1:port (0: any free port) and serves; the port, or -1.
    int Start(int port = 0);
    void Stop();
    int port() const { return port_; }

    void SetScript(const GameServerScript& script);
    // Raw bytes to every connected launcher.
    void SendToAll(const QByteArray& bytes);
    void CloseAll();

    // "connect", "handshake ok", "handshake failed", "frame <code> <payload>", "disconnect".
    QStringList Log() const;
    int Connections() const;
    // Also told each log line as it happens (set before Start).
    std::function<void(const QString&)> onLog;

    // A reply frame as the server sends it: the enciphered header, then the body.
    static QByteArray ReplyFrame(int ident, int recog, const QByteArray& body = {});

  private:
    struct Client {
        int fd = -1;
        QString token;
        bool answered = false;
        QByteArray buffer;
    };
    void Run();
    void Greet(Client& client);
    void Receive(Client& client);
    void Record(const QString& line);

    LoopbackListener listener_;
    int port_ = -1;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    mutable QMutex mutex_;  // guards everything below
    GameServerScript script_;
    QList<Client> clients_;
    QList<QByteArray> outbox_;
    bool closeAll_ = false;
    QStringList log_;
    int connections_ = 0;
};

}  // namespace ostra::devserver
