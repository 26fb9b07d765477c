/*
 * Starts and stops display servers for tests and runs command-line tools to their end. XvfbServer
 * and WestonServer each own a QProcess that their destructor ends through Stop; Display() and
 * SocketName() mean something only after Start returned true. Xvfb shows it is ready by printing
 * its display number, weston by creating its socket in the runtime folder.
 */
#include "support/display_servers.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace ostra::test {

namespace {

// Gives a running process 10 seconds after terminate(), then kills it and waits up to 5 more.
void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

}  // namespace

XvfbServer::~XvfbServer() {
    Stop(process_);
}

bool XvfbServer::Installed() {
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

bool XvfbServer::Start(const QString& screen) {
    // Xvfb picks a free display itself and writes its number to the descriptor we give it
    // (standard output here) once it accepts connections. A desktop's server does not reset when
    // one program leaves; without -noreset a launcher that starts itself again at another scale
    // can meet the server in the middle of its reset and find no display.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                            QStringLiteral("-screen"), QStringLiteral("0"), screen,
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                            QStringLiteral("-noreset")});
    if (!process_.waitForStarted(10000))
        return false;
    QByteArray number;
    const QDeadlineTimer deadline(30000);
    // Reads standard output in 200 ms waits until a whole line arrives, for at most 30 seconds; an
    // Xvfb that exits first ends the loop and Start fails.
    while (!number.contains('\n') && !deadline.hasExpired() &&
           process_.state() == QProcess::Running) {
        process_.waitForReadyRead(200);
        number += process_.readAllStandardOutput();
    }
    if (!number.contains('\n'))
        return false;
    // A line "99\n" gives the display ":99".
    display_ = u':' + QString::fromLatin1(number.trimmed());
    return true;
}

WestonServer::~WestonServer() {
    Stop(process_);
}

bool WestonServer::Installed() {
    return !QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty();
}

bool WestonServer::Start(const QString& runtimeDir, int width, int height) {
    runtimeDir_ = runtimeDir;
    // The process id in the socket name keeps test programs that run at the same time from sharing
    // one socket.
    socket_ = QStringLiteral("ostra-test-%1").arg(::getpid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    // Neither display variable of the caller reaches weston.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // Both output channels, merged, go to weston.log, which Log() reads back.
    process_.setStandardOutputFile(runtimeDir + QStringLiteral("/weston.log"));
    process_.start(QStringLiteral("weston"),
                   {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--use-pixman"),
                    QStringLiteral("--socket=") + socket_, QStringLiteral("--idle-time=0"),
                    QStringLiteral("--width=%1").arg(width),
                    QStringLiteral("--height=%1").arg(height), QStringLiteral("--debug")});
    if (!process_.waitForStarted(10000))
        return false;
    // Ready once the socket is there.
    const QDeadlineTimer deadline(30000);
    // Polls every 50 ms for at most 30 seconds; a weston that exits first gives false.
    while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
        if (QFile::exists(runtimeDir + u'/' + socket_))
            return true;
        QThread::msleep(50);
    }
    return false;
}

QString WestonServer::Log() const {
    QFile f(runtimeDir_ + QStringLiteral("/weston.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

int RunTool(const QString& program, const QStringList& args, QByteArray* out,
            const QProcessEnvironment& env, const QString& workingDir, int timeoutMs) {
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    // A tool still running at the time-out is killed and counts as failed.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return -1;
    }
    // Output is read only after the tool ended by itself within the time.
    if (out)
        *out = p.readAllStandardOutput();
    // A crash also gives -1, as a time-out does.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace ostra::test
