// nginx on 127.0.0.1 for the download tests and benchmarks: the server operators really put
// their packages on. The configuration is written into a private folder of its own (static files
// of one folder, range requests as nginx does them, a chain of redirects, logs beside it); the
// server runs in the foreground and is stopped when the object goes, whatever happened.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace ostra::devserver {

class NginxServer {
  public:
    // The nginx program, or empty when it is not installed.
    static QString Binary();

    // Serves `root`. Below it, "/hopN/NAME" answers 302 to "/hop(N-1)/NAME" and "/hop0/NAME" to
    // "/NAME", so "/hop4/NAME" reaches NAME after five redirects.
    explicit NginxServer(QString root);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // Starts on a free port and waits until it answers; false with error() when it cannot.
    bool Start();
    // Starts again on the port of the last start, after Stop (a server back from an outage).
    bool Restart();
    void Stop();
    // Sends each answer at no more than this many bytes a second (0: as fast as it can), so a
    // test can act while a transfer is under way. Takes effect at the next start.
    void SetRateLimit(qint64 bytesPerSecond) { rateLimit_ = bytesPerSecond; }

    int port() const { return port_; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    QString error() const { return error_; }

    // One line per request answered so far: "URI RANGE STATUS BYTES" ("-" for no range),
    // including every answer a client has received.
    QStringList AccessLog() const;

  private:
    bool StartOn(int port);
    QString Configuration(int port) const;

    QString root_;
    QTemporaryDir prefix_;
    QProcess process_;
    int port_ = -1;
    qint64 rateLimit_ = 0;
    mutable int logMarks_ = 0;  // requests of our own that mark how far the log is written
    QString error_;
};

}  // namespace ostra::devserver
