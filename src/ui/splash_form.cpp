#include "ui/splash_form.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <sys/wait.h>
#include <cerrno>
#include <csignal>

#include "core/client_app.h"
#include "ui/controls/labels.h"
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
    : app_(app) {
    setObjectName(QStringLiteral("SplashForm_Login_OstraVx"));
    setWindowTitle(title);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint);
    // A click on the layer never takes the focus from the main window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(714, 344);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Timer.setInterval(1000);
    connect(&Timer, &QTimer::timeout, this, &TSplashForm_Login_OstraVx::TimerTimer);
    Timer.start();
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    ActivateHandler();
            });
}

void TSplashForm_Login_OstraVx::SetBounds(const QRect& geometry) {
    move(geometry.topLeft());
    resize(geometry.size());
}

void TSplashForm_Login_OstraVx::AlginMainForm() {
    if (!mainForm_ || !mainForm_->SkinLoaded)
        return;
    if (mainForm_->pos() != pos())
        mainForm_->move(pos());
    mainForm_->raise();
}

void TSplashForm_Login_OstraVx::ActivateHandler() {
    AlginMainForm();
    if (mainForm_ && mainForm_->isVisible())
        mainForm_->raise();
    for (const QPointer<QWidget>& w : frontWindows_)
        if (w && w->isVisible())
            w->raise();
}

void TSplashForm_Login_OstraVx::BringToFront() {
    showNormal();
    raise();
    ActivateHandler();
    if (mainForm_ && mainForm_->isVisible())
        mainForm_->activateWindow();
}

void TSplashForm_Login_OstraVx::UpdateForm() {
    if (!mainForm_ || !mainForm_->g_boColor32)
        return;
    QImage layer(size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        for (const QPointer<QObject>& c : mainForm_->Components()) {
            auto* image = qobject_cast<TuImage*>(c);
            if (!image || image->Tag != kSplashLayerTag || image->Picture().IsEmpty())
                continue;
            // Drawn as stored, at the picture's place in the main window, with its alpha.
            const QPoint at = image->mapTo(mainForm_.data(), QPoint(0, 0));
            p.drawImage(at, image->Picture().image);
        }
    }
    layer_ = layer;
    if (!testAttribute(Qt::WA_TranslucentBackground)) {
        // The layer is all this window shows: no frame, see-through where the pictures are.
        const bool shown = isVisible();
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground);
        if (shown)
            show();
    }
    update();
}

void TSplashForm_Login_OstraVx::TimerTimer() {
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
            show();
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

void TSplashForm_Login_OstraVx::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (mainForm_ && mainForm_->SkinLoaded && !mainForm_->isVisible())
        mainForm_->show();
    AlginMainForm();
}

void TSplashForm_Login_OstraVx::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    AlginMainForm();
}

void TSplashForm_Login_OstraVx::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (testAttribute(Qt::WA_TranslucentBackground)) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, layer_);
        return;
    }
    p.fillRect(rect(), palette().window());
}

void TSplashForm_Login_OstraVx::mousePressEvent(QMouseEvent* event) {
    drag_.Press(this, event);
}
void TSplashForm_Login_OstraVx::mouseMoveEvent(QMouseEvent* event) {
    drag_.Move(event);
}
void TSplashForm_Login_OstraVx::mouseReleaseEvent(QMouseEvent*) {
    drag_.Release();
}

}  // namespace ostra::ui
