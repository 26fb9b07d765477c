#include "link/client_socket.h"

#include "platform/trace.h"

namespace ostra::link {

TuClientSocket::TuClientSocket(QObject* parent) : QObject(parent) {
    connectTimer_.setSingleShot(true);
    connect(&connectTimer_, &QTimer::timeout, this, [this] {
        socket_.abort();
        RaiseError(kWsaTimedOut);
    });
    connect(&socket_, &QTcpSocket::connected, this, [this] {
        connectTimer_.stop();
        active_ = true;
        if (onConnect)
            onConnect();
    });
    connect(&socket_, &QTcpSocket::disconnected, this, [this] {
        const bool wasActive = active_;
        active_ = false;
        if (wasActive && onDisconnect)
            onDisconnect();
    });
    connect(&socket_, &QTcpSocket::readyRead, this, &TuClientSocket::DeliverRead);
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        connectTimer_.stop();
        // The peer closing is a disconnect, not an error, while the link is up.
        if (e == QAbstractSocket::RemoteHostClosedError && active_)
            return;
        RaiseError(WsaCode(e));
        // A failed lookup closes the socket, which reports a disconnect after the error.
        if (e == QAbstractSocket::HostNotFoundError && onDisconnect)
            onDisconnect();
    });
}

void TuClientSocket::DeliverRead() {
    const qint64 before = socket_.bytesAvailable();
    if (onRead)
        onRead();
    // Reads are bounded: what is left gets a read event of its own.
    const qint64 after = socket_.bytesAvailable();
    if (after > 0 && after < before)
        QTimer::singleShot(0, this, &TuClientSocket::DeliverRead);
}

int TuClientSocket::WsaCode(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return kWsaConnRefused;
    case QAbstractSocket::SocketTimeoutError: return kWsaTimedOut;
    case QAbstractSocket::HostNotFoundError: return kWsaHostNotFound;
    case QAbstractSocket::RemoteHostClosedError: return kWsaConnReset;
    case QAbstractSocket::NetworkError: return kWsaNetUnreachable;
    default: return kWsaGeneric;
    }
}

void TuClientSocket::RaiseError(int code) {
    platform::Trace(QStringLiteral("game socket error %1").arg(code));
    int pending = code;
    if (onError)
        onError(pending);
    // A handler that leaves the code set would make the socket raise; we only trace it.
    if (pending != 0)
        platform::Trace(QStringLiteral("Asynchronous socket error %1").arg(pending));
}

bool TuClientSocket::SetAddress(const QString& address) {
    if (active_)
        return false;
    address_ = address;
    return true;
}

bool TuClientSocket::SetPort(int port) {
    if (active_)
        return false;
    port_ = port;
    return true;
}

void TuClientSocket::Open() {
    socket_.abort();
    connectTimer_.start(connectTimeoutMs_);
    // An empty address fails the lookup at once, as an unresolved host should.
    socket_.connectToHost(address_, quint16(port_), QIODevice::ReadWrite,
                          QAbstractSocket::IPv4Protocol);
}

void TuClientSocket::Close() {
    connectTimer_.stop();
    if (socket_.state() == QAbstractSocket::UnconnectedState)
        return;
    socket_.disconnectFromHost();
    if (socket_.state() != QAbstractSocket::UnconnectedState)
        socket_.abort();
}

void TuClientSocket::SendText(const QByteArray& bytes) {
    if (active_)
        socket_.write(bytes);
}

QByteArray TuClientSocket::ReceiveText() { return socket_.read(kMaxRead); }

}  // namespace ostra::link
