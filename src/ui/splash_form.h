// The launcher's background duties, without a window of its own (the main window draws the
// artwork itself): it names the main window after the launcher, brings the main window and the
// launcher's dialogs to the front when the launcher is activated, and runs a 1 s timer that
// watches the running game clients, makes the first connection after the tree is filled and
// follows a compositing manager that starts or stops. The main window it holds is the
// application's primary window: closing it ends the application.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "core/client_app.h"
#include "ui/main_form.h"

namespace ostra::ui {

// The game client with process number `pid` has not ended (a child that ended is reaped).
bool GameClientRunning(qint64 pid);

class TSplashForm_Login_OstraVx : public QObject {
    Q_OBJECT
  public:
    // `title` is the configuration record's title; `app` may be null (a preview).
    explicit TSplashForm_Login_OstraVx(core::TuClientApp* app, const QString& title);
    // The main window goes with it, as it went with the window that owned it.
    ~TSplashForm_Login_OstraVx() override;

    void SetMainForm(TMainForm* form);
    TMainForm* MainForm() const { return mainForm_; }
    // Windows brought to the front, when visible, after the main window on activation (the
    // password change form, the registration form, the settings dialog).
    void AddFrontWindow(QWidget* window) { frontWindows_ << window; }

    void ActivateHandler();
    // The windows ActivateHandler brings in front of the main window, bottom to top: the
    // registered forms, every other shown window of the launcher (message boxes too), the one
    // waiting for an answer last.
    QList<QWidget*> FrontWindows() const;
    void TimerTimer();
    // Shows the main window, once its skin is applied.
    void Show();
    // A second copy of the launcher asked for this one.
    void BringToFront();

    const QString& Title() const { return title_; }

    // Connects to the server of the tree's selected node (its catalogue index, -1 for none).
    std::function<void(int serverIndex)> ConnectServer;
    // Whether the game client with this process number still runs.
    std::function<bool(qint64 pid)> ClientRunning = &GameClientRunning;

    QTimer Timer;

  private:
    QPointer<core::TuClientApp> app_;
    QString title_;
    QPointer<TMainForm> mainForm_;
    QList<QPointer<QWidget>> frontWindows_;
};

}  // namespace ostra::ui
