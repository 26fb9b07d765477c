#include "ui/splash_form.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>

#include <sys/wait.h>
#include <cerrno>
#include <csignal>

#include "core/client_app.h"
#include "platform/trace.h"
#include "ui/controls/tree_view.h"
#include "ui/main_form.h"

namespace ostra::ui {

bool GameClientRunning(qint64 pid) {
    if (pid <= 0)
        return false;
    int status = 0;
    const pid_t reaped = ::waitpid(pid_t(pid), &status, WNOHANG);
    if (reaped == pid_t(pid))
        return false;  // our child, and it has ended
    if (reaped == 0)
        return true;  // our child, still running
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

TSplashForm_Login_OstraVx::TSplashForm_Login_OstraVx(core::TuClientApp* app, const QString& title)
    : app_(app), title_(title) {
    setObjectName(QStringLiteral("SplashForm_Login_OstraVx"));
    Timer.setInterval(1000);
    connect(&Timer, &QTimer::timeout, this, &TSplashForm_Login_OstraVx::TimerTimer);
    Timer.start();
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    ActivateHandler();
                else if (state == Qt::ApplicationInactive)
                    platform::Trace(QStringLiteral("deactivated"));
            });
    // The main window activated while a dialog or box is shown (a click on it, within an active
    // launcher): the dialogs come back in front of it.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (focused && mainForm_ && focused == mainForm_->windowHandle() &&
            !FrontWindows().isEmpty())
            ActivateHandler();
    });
}

TSplashForm_Login_OstraVx::~TSplashForm_Login_OstraVx() {
    delete mainForm_.data();
}

void TSplashForm_Login_OstraVx::SetMainForm(TMainForm* form) {
    mainForm_ = form;
    // The task bar entry and the window list show the launcher's title.
    if (form && !title_.isEmpty())
        form->setWindowTitle(title_);
}

QList<QWidget*> TSplashForm_Login_OstraVx::FrontWindows() const {
    QList<QWidget*> front;
    for (const QPointer<QWidget>& w : frontWindows_)
        if (w && w->isVisible())
            front << w;
    // Every other window of the launcher that is shown: message boxes, the other forms.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w == mainForm_ || !w->isVisible() || front.contains(w) || type == Qt::Popup ||
            type == Qt::ToolTip || type == Qt::Desktop || type == Qt::SplashScreen)
            continue;
        front << w;
    }
    // The window that waits for an answer ends on top.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && front.removeOne(modal))
        front << modal;
    return front;
}

void TSplashForm_Login_OstraVx::ActivateHandler() {
    if (!mainForm_ || !mainForm_->SkinLoaded)
        return;
    if (mainForm_->isVisible())
        mainForm_->raise();
    // The dialogs and message boxes stay in front of the window they belong to. Without a
    // window manager nothing else would put them back: a box behind the main window would
    // wait for an answer nobody can see.
    const QList<QWidget*> front = FrontWindows();
    for (QWidget* w : front) w->raise();
    platform::Trace(QStringLiteral("activated; dialogs in front: %1").arg(front.size()));
}

void TSplashForm_Login_OstraVx::Show() {
    if (mainForm_ && mainForm_->SkinLoaded)
        mainForm_->show();
}

void TSplashForm_Login_OstraVx::BringToFront() {
    if (!mainForm_ || !mainForm_->SkinLoaded)
        return;
    mainForm_->showNormal();
    ActivateHandler();
    mainForm_->activateWindow();
}

void TSplashForm_Login_OstraVx::TimerTimer() {
    if (mainForm_)
        mainForm_->FollowCompositor();
    if (!app_)
        return;
    QStringList& clients = app_->State().g_RunningClients;
    for (int i = clients.size() - 1; i >= 0; --i) {
        bool number = false;
        const qint64 pid = clients[i].toLongLong(&number);
        if (ClientRunning && ClientRunning(number ? pid : 0))
            continue;
        clients.removeAt(i);
        // Fewer clients than allowed: the launcher comes back for another.
        if (clients.size() < app_->MaxClient())
            Show();
    }
    if (app_->State().g_boTreeFilled) {
        app_->State().g_boTreeFilled = false;
        TuTreeView* tree = mainForm_ ? mainForm_->TreeView.data() : nullptr;
        // No selected node: nothing to connect to.
        QTreeWidgetItem* node = tree ? tree->Selected() : nullptr;
        if (node && ConnectServer)
            ConnectServer(node->data(0, kServerIndexRole).toInt());
    }
}

}  // namespace ostra::ui
