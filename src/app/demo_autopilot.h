// The demo's autopilot: when OSTRA_DEMO_AUTOPILOT names a folder, the launcher plays the player
// on its own windows (waits for the server list, clicks the first server, waits for the link,
// types the account and password, presses start) and saves a picture of the window at each step.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

namespace ostra::core {
class TuClientApp;
}
namespace ostra::ui {
class TMainForm;
}

namespace ostra::app {

struct AutopilotScript {
    QString folder;  // where the pictures go
    QString account;
    QString password;
    int stepTimeoutMs = 30000;  // how long any one step may take before the run gives up
};

// OSTRA_DEMO_AUTOPILOT (the folder), OSTRA_DEMO_ACCOUNT and OSTRA_DEMO_PASSWORD; none when the
// first is unset or empty.
std::optional<AutopilotScript> AutopilotFromEnvironment();

class DemoAutopilot : public QObject {
    Q_OBJECT
  public:
    DemoAutopilot(AutopilotScript script, ui::TMainForm& form, core::TuClientApp& app,
                  QObject* parent = nullptr);

    // Begins watching the windows; the pictures follow as the steps happen. A step that does
    // not happen in time, or a box, saves "failed.png", says why on standard error and ends the
    // event loop with exit code 1.
    void Start();

    enum class Step { Servers, Settled, Connected, Typed, Started, Done, Failed };

  private:
    void Tick();
    void Advance(Step next);
    void Fail(const QString& why);
    void Shot(const QString& name);
    void OnQuit();
    QString StatusText() const;

    AutopilotScript script_;
    QPointer<ui::TMainForm> form_;
    QPointer<core::TuClientApp> app_;
    QTimer timer_;
    QElapsedTimer sinceStep_;
    Step step_ = Step::Servers;
};

}  // namespace ostra::app
