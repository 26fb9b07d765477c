// The single-instance guard. A named mutex on Windows; here a lock file held with flock in the
// user's runtime folder, and a local socket beside it through which a second copy asks the
// running one to come to the front.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

namespace ostra::platform {

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // `mutexName` is any text (it holds the launcher's title); it is made file-safe here.
    explicit SingleInstance(const QString& mutexName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock; false when another process holds it, or when the lock file cannot be
    // had at all (lockUnavailable() tells). The lock is kept for the life of this object (the
    // process, in the launcher) and released by the system when it ends.
    bool TryAcquire();
    bool lockHeld() const { return lockFd_ >= 0; }
    // No private folder for the lock, or its file could not be opened.
    bool lockUnavailable() const { return lockUnavailable_; }

    // Starts answering activation requests of later copies. Needs the lock. A socket file that
    // still answers belongs to a live copy and is never removed: false then.
    bool Listen(std::function<void()> onActivate);

    // Asks the copy holding the lock to come to the front; true when it took the request.
    bool ActivateRunning(int timeoutMs = 2000) const;

    QString lockPath() const { return base_ + QStringLiteral(".lock"); }
    QString socketPath() const { return base_ + QStringLiteral(".sock"); }

    // The name's file-safe form: a readable prefix and a digest of the whole name.
    static QString FileSafeName(const QString& mutexName);

  private:
    QString base_;
    int lockFd_ = -1;
    bool lockUnavailable_ = false;
    QLocalServer* server_ = nullptr;
};

}  // namespace ostra::platform
