// Display servers a test starts for itself and stops at its end: an Xvfb X server (no window
// manager, no compositing manager) and a headless Wayland compositor. Each is skipped by the
// test, with a message, when its program is not installed.
#pragma once

#include <QProcess>
#include <QString>

namespace ostra::test {

// Xvfb on the first free display number; `Display()` is ":N" once Start() succeeded.
class XvfbServer {
  public:
    ~XvfbServer();
    static bool Installed();
    bool Start(const QString& screen = QStringLiteral("1024x768x24"));
    QString Display() const { return display_; }

  private:
    QProcess process_;
    QString display_;
};

// weston with the headless back end and the pixman renderer, its socket in `runtimeDir`.
// The screenshooter is allowed (weston wants --debug for it).
class WestonServer {
  public:
    ~WestonServer();
    static bool Installed();
    bool Start(const QString& runtimeDir, int width = 1024, int height = 768);
    QString SocketName() const { return socket_; }
    QString Log() const;

  private:
    QProcess process_;
    QString runtimeDir_;
    QString socket_;
};

// Runs `program` with `args` to its end (at most `timeoutMs`); its exit code, -1 when it could
// not run or did not end in time (it is then killed). Standard output goes to `out`; `env`
// (when not empty) and `workingDir` (when not empty) are the program's.
int RunTool(const QString& program, const QStringList& args, QByteArray* out = nullptr,
            const QProcessEnvironment& env = {}, const QString& workingDir = {},
            int timeoutMs = 20000);

}  // namespace ostra::test
