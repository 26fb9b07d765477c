/*
 * Runs nginx as a child process from a configuration written into a private temporary folder,
 * serving one directory on a loopback port. Start probes for a free port and hands it to StartOn,
 * which writes the configuration, launches nginx in the foreground and polls until a TCP
 * connection succeeds; Restart reuses the remembered port after Stop. AccessLog pushes the log
 * forward with a marker request of its own, then reads the log file and drops every marker line.
 * The same folder holds the configuration, the pid file and both logs.
 */
#include "devserver/nginx_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace ostra::devserver {
namespace {

// Number of numbered redirect hops above hop0; with 8, "/hop8/NAME" takes nine 302 answers to
// reach "/NAME".
constexpr int kHops = 8;

// The probe server closes its port when it goes out of scope, so the port is free again before
// nginx binds it, and another program can take it in between.
int FreePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : -1;
}

// A connection within 200 ms counts as answering; no request is sent.
bool Answers(int port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return socket.waitForConnected(200);
}

}  // namespace

QString NginxServer::Binary() {
    QString found = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    // Falls back to the sbin folders, which may be missing from PATH for an ordinary user.
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("nginx"), {"/usr/sbin", "/sbin"});
    return found;
}

NginxServer::NginxServer(QString root) : root_(QDir(root).absolutePath()) {}

NginxServer::~NginxServer() {
    Stop();
}

QString NginxServer::Configuration(int port) const {
    const QString prefix = prefix_.path();
    QString hops;
    // For i = 3 this adds "location ~ ^/hop3/(.*)$ { return 302 /hop2/$1; }", so each hop strips
    // one level.
    for (int i = 1; i <= kHops; ++i)
        hops += QStringLiteral("    location ~ ^/hop%1/(.*)$ { return 302 /hop%2/$1; }\n")
                    .arg(i)
                    .arg(i - 1);
    // Workers started by root would become "nobody" and could not read a private folder.
    QString user;
    if (::geteuid() == 0) {
        if (const passwd* pw = ::getpwuid(0))
            user = QStringLiteral("user %1;\n").arg(QString::fromLocal8Bit(pw->pw_name));
    }
    // The arg calls fill the lowest placeholders left: user and prefix go to %1 and %2, the port
    // to %3, root and the hop rules to %4 and %5, and the rate to %6, where nginx reads limit_rate
    // 0 as no limit.
    return QStringLiteral(
               "daemon off;\n"
               "%1"
               "worker_processes 1;\n"
               "pid %2/nginx.pid;\n"
               "error_log %2/error.log warn;\n"
               "events { worker_connections 64; }\n"
               "http {\n"
               "  log_format ranges '$request_uri $http_range $status $body_bytes_sent';\n"
               "  access_log %2/access.log ranges;\n"
               "  default_type application/octet-stream;\n"
               "  types { text/plain txt; application/zip zip; image/bmp bmp; text/html html; }\n"
               "  sendfile on;\n"
               "  limit_rate %6;\n"
               "  absolute_redirect off;\n"
               "  server {\n"
               "    listen 127.0.0.1:%3;\n"
               "    root %4;\n"
               "%5"
               "    location ~ ^/hop0/(.*)$ { return 302 /$1; }\n"
               "  }\n"
               "}\n")
        .arg(user, prefix)
        .arg(port)
        .arg(root_, hops)
        .arg(rateLimit_);
}

bool NginxServer::Start() {
    if (Binary().isEmpty()) {
        error_ = QStringLiteral("nginx is not installed");
        return false;
    }
    if (!prefix_.isValid()) {
        error_ = QStringLiteral("no temporary folder for nginx");
        return false;
    }
    // Another program may take the port between our probe and nginx's bind: try a few.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int port = FreePort();
        if (port > 0 && StartOn(port)) {
            port_ = port;
            return true;
        }
    }
    return false;
}

bool NginxServer::Restart() {
    Stop();
    // Needs a port from an earlier successful Start; before that port_ is -1 and nothing is
    // launched.
    return port_ > 0 && StartOn(port_);
}

bool NginxServer::StartOn(int port) {
    const QString conf = prefix_.filePath(QStringLiteral("nginx.conf"));
    QFile file(conf);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(Configuration(port).toUtf8()) < 0) {
        error_ = QStringLiteral("cannot write %1").arg(conf);
        return false;
    }
    file.close();
    // Merging stderr into stdout lets the failure branch below report everything nginx printed
    // with one readAll.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(Binary(), {"-c", conf, "-p", prefix_.path() + u'/', "-e",
                              prefix_.filePath(QStringLiteral("error.log"))});
    if (!process_.waitForStarted(5000)) {
        error_ = QStringLiteral("nginx did not start: %1").arg(process_.errorString());
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // Generous: on a busy machine nginx can take seconds to answer its first request.
    while (waited.elapsed() < 30000) {
        // nginx that exits early, for instance because it could not bind, ends the wait at once
        // with its output and its error log as the message.
        if (process_.state() != QProcess::Running) {
            QFile log(prefix_.filePath(QStringLiteral("error.log")));
            log.open(QIODevice::ReadOnly);
            error_ = QStringLiteral("nginx ended: %1 %2")
                         .arg(QString::fromLocal8Bit(process_.readAll()),
                              QString::fromLocal8Bit(log.readAll()));
            return false;
        }
        if (Answers(port))
            return true;
        QThread::msleep(10);
    }
    error_ = QStringLiteral("nginx does not answer on port %1").arg(port);
    // An nginx that runs but never answers is stopped so that no process is left behind on this
    // port.
    Stop();
    return false;
}

void NginxServer::Stop() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();  // SIGTERM: the master stops its worker and ends
    // After five seconds without an exit the process is killed, and waited for again.
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QStringList NginxServer::AccessLog() const {
    // nginx writes a request's line once its answer has gone, and the client may have it all
    // before that. The one worker takes requests in turn: once the line of a request of our own
    // is there, so is the line of every answer the tests saw before.
    const bool running = process_.state() == QProcess::Running;
    // The counter makes each call's marker distinct; the trailing space keeps "/.ostra-log-mark-1
    // " from matching the line of "/.ostra-log-mark-10".
    const QString marker = QStringLiteral("/.ostra-log-mark-%1 ").arg(++logMarks_);
    if (running) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port_));
        if (socket.waitForConnected(15000)) {
            // trimmed drops that space for the request itself; HTTP/1.0 makes nginx close after
            // answering, so the loop reads until the connection ends.
            socket.write("GET " + marker.trimmed().toLatin1() + " HTTP/1.0\r\n\r\n");
            socket.waitForBytesWritten(15000);
            while (socket.state() == QAbstractSocket::ConnectedState &&
                   socket.waitForReadyRead(15000))
                socket.readAll();
        }
    }
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QFile log(prefix_.filePath(QStringLiteral("access.log")));
        const QStringList lines =
            log.open(QIODevice::ReadOnly)
                ? QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts)
                : QStringList();
        const bool marked = !lines.filter(marker).isEmpty();
        // Returns as soon as the marker line is in the log, at once when nginx is not running, and
        // after 15 seconds at the latest.
        if (!running || marked || waited.elapsed() > 15000) {
            QStringList ours;
            // Marker lines of this call and of every earlier call are dropped, so callers see only
            // the requests of others.
            for (const QString& line : lines)
                if (!line.startsWith(QLatin1String("/.ostra-log-mark-")))
                    ours << line;
            return ours;
        }
        QThread::msleep(5);
    }
}

}  // namespace ostra::devserver
