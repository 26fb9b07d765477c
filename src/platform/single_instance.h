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

    // Takes the lock; false when another process holds it. The lock is kept for the life of
    // this object (the process, in the launcher) and released by the system when it ends.
    bool TryAcquire();

    // Starts answering activation requests of later copies. Needs the lock.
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
    QLocalServer* server_ = nullptr;
};

}  // namespace ostra::platform
