#include "ui/splash_form.h"

#include <QGuiApplication>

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

void TSplashForm_Login_OstraVx::ActivateHandler() {
    if (!mainForm_ || !mainForm_->SkinLoaded)
        return;
    if (mainForm_->isVisible())
        mainForm_->raise();
    // The dialogs stay in front of the window they belong to.
    int raised = 0;
    for (const QPointer<QWidget>& w : frontWindows_)
        if (w && w->isVisible()) {
            w->raise();
            ++raised;
        }
    platform::Trace(QStringLiteral("activated; dialogs in front: %1").arg(raised));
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
