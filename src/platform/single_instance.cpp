#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/temp_folder.h"
#include "platform/trace.h"

namespace ostra::platform {
namespace {

constexpr char kActivate[] = "activate\n";

QString InstanceFolder() {
    return RuntimeFolder();
}

}  // namespace

QString SingleInstance::FileSafeName(const QString& mutexName) {
    // Socket paths are limited to 107 bytes, so the name stays short: a readable prefix for
    // people looking at the folder, and a digest that tells titles apart.
    QString prefix;
    for (QChar c : mutexName) {
        if (prefix.size() >= 24)
            break;
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
            c == u'_' || c == u'-')
            prefix += c;
        else
            prefix += u'_';
    }
    QByteArray digest =
        QCryptographicHash::hash(mutexName.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return prefix + u'-' + QString::fromLatin1(digest);
}

SingleInstance::SingleInstance(const QString& mutexName, QObject* parent) : QObject(parent) {
    // Without a private folder there is no place for the lock; never the working folder.
    const QString folder = InstanceFolder();
    if (!folder.isEmpty())
        base_ = folder + FileSafeName(mutexName);
}

SingleInstance::~SingleInstance() {
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

bool SingleInstance::TryAcquire() {
    if (lockFd_ >= 0)
        return true;
    if (base_.isEmpty()) {
        Trace(QStringLiteral("no private folder for the instance lock"));
        lockUnavailable_ = true;
        return false;
    }
    int fd = ::open(QFile::encodeName(lockPath()).constData(),
                    O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        Trace(QStringLiteral("instance lock cannot be opened: %1").arg(lockPath()));
        // Without a lock we cannot tell whether a copy runs: the caller ends the start.
        lockUnavailable_ = true;
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFd_ = fd;
    return true;
}

bool SingleInstance::Listen(std::function<void()> onActivate) {
    if (server_)
        return true;
    if (lockFd_ < 0)
        return false;
    // We hold the lock, so a socket file left behind should be stale; one that still answers
    // is a live copy's (one that started while the lock could not be had), and stays.
    {
        QLocalSocket probe;
        probe.connectToServer(socketPath());
        if (probe.waitForConnected(200)) {
            probe.disconnectFromServer();
            Trace(QStringLiteral("activation socket answers, left alone: %1").arg(socketPath()));
            return false;
        }
    }
    QLocalServer::removeServer(socketPath());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath())) {
        Trace(QStringLiteral("activation socket not available: %1").arg(server_->errorString()));
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this, onActivate] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [peer, onActivate] {
                // A bounded read: the only request is one short line.
                QByteArray request = peer->read(64);
                if (request.startsWith("activate")) {
                    Trace(QStringLiteral("activation request from a second copy"));
                    if (onActivate)
                        onActivate();
                    peer->write("ok\n");
                }
                peer->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::ActivateRunning(int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kActivate);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    return socket.waitForReadyRead(timeoutMs) && socket.readAll().startsWith("ok");
}

}  // namespace ostra::platform
