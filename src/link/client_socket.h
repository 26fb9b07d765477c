// The game socket: an event-driven TCP client on the main thread with the few operations and
// events the game link relies on. Errors carry the Windows Sockets numbers the status texts are
// chosen by, so the connection logic reads the same on every platform.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace ostra::link {

// Windows Sockets error numbers the launcher distinguishes.
inline constexpr int kWsaNotSocket = 10038;
inline constexpr int kWsaTimedOut = 10060;
inline constexpr int kWsaConnRefused = 10061;
inline constexpr int kWsaConnReset = 10054;
inline constexpr int kWsaHostNotFound = 11001;
inline constexpr int kWsaNetUnreachable = 10051;
inline constexpr int kWsaGeneric = 10050;

class TuClientSocket : public QObject {
    Q_OBJECT
public:
    // A connect that has not completed by then fails as timed out.
    static constexpr int kConnectTimeoutMs = 10000;
    void SetConnectTimeout(int ms) { connectTimeoutMs_ = ms; }
    // One read hands over at most this much, so the frame buffer's bound holds.
    static constexpr qint64 kMaxRead = 16 * 1024;

    explicit TuClientSocket(QObject* parent = nullptr);

    // Address and port change only while the socket is closed.
    bool SetAddress(const QString& address);
    bool SetPort(int port);
    QString Address() const { return address_; }
    int Port() const { return port_; }
    // From the connect event until the disconnect event.
    bool Active() const { return active_; }

    void Open();
    void Close();
    void SendText(const QByteArray& bytes);
    QByteArray ReceiveText();

    std::function<void()> onConnect;
    std::function<void()> onDisconnect;
    std::function<void()> onRead;
    // The handler may set the code to 0 to say it has dealt with the error.
    std::function<void(int& code)> onError;

private:
    void DeliverRead();
    void RaiseError(int code);
    static int WsaCode(QAbstractSocket::SocketError error);

    QTcpSocket socket_;
    QTimer connectTimer_;
    QString address_;
    int port_ = 0;
    bool active_ = false;
    int connectTimeoutMs_ = kConnectTimeoutMs;
};

}  // namespace ostra::link
