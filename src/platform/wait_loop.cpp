#include "platform/wait_loop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QThread>
#include <QVariant>
#include <QWindow>

#include "platform/termination.h"

namespace ostra::platform {
namespace {

constexpr char kAnswersDuringWaits[] = "ostraAnswersDuringWaits";
constexpr char kSurfaceDuringWaits[] = "ostraSurfaceDuringWaits";

bool IsMouse(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseMove;
}

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::NativeGesture:
        case QEvent::Gesture:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

QWindow* ModalWindow() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::modalWindow()
               : nullptr;
}

// The wait depth whose loops let the player's input through (0: none); see InputOpenDuringWaits.
int g_openDepth = 0;
int WaitDepth();

// Installed on the application while a wait runs on the main thread.
class InputGate : public QObject {
  public:
    QPointer<QWindow> modalAtStart;
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!IsUserInput(event->type()))
            return false;  // painting, timers, queued calls, window closes go on
        // A window hands its input on to the control under the mouse or with the focus; the
        // decision is made there.
        if (receiver->isWindowType())
            return false;
        // A box opened during the wait (a game server's reply, say) runs a loop of its own above
        // ours and must be answerable; Qt keeps input from the windows beneath it.
        if (ModalWindow() != modalAtStart)
            return false;
        // A wait the window does not depend on: the player goes on using it.
        if (g_openDepth > 0 && WaitDepth() == g_openDepth)
            return false;
        if (IsMouse(event->type()) && receiver->property(kSurfaceDuringWaits).toBool())
            return false;
        for (QObject* o = receiver; o; o = o->parent())
            if (o->property(kAnswersDuringWaits).toBool())
                return false;
        return true;
    }
};

struct MainThreadWaits {
    QList<QPointer<QEventLoop>> loops;
    InputGate* gate = nullptr;
};

MainThreadWaits& Waits() {
    static MainThreadWaits waits;
    return waits;
}

int WaitDepth() {
    return int(Waits().loops.size());
}

bool OnMainThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace

void RunWaitLoop(QEventLoop& loop) {
    if (TerminationRequested())
        return;
    if (!OnMainThread()) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    MainThreadWaits& waits = Waits();
    if (!waits.gate) {
        waits.gate = new InputGate;
        QCoreApplication::instance()->installEventFilter(waits.gate);
    }
    waits.loops.append(&loop);
    // The window that was modal when the outermost wait began is the one the wait blocks.
    if (waits.loops.size() == 1)
        waits.gate->modalAtStart = ModalWindow();
    // All events: the window manager's close and the close button are user input to Qt, and the
    // player must be able to end a launcher that waits for a silent service.
    loop.exec(QEventLoop::AllEvents);
    waits.loops.removeAll(&loop);
    waits.loops.removeAll(nullptr);
    if (waits.loops.isEmpty()) {
        delete waits.gate;  // removes the filter
        waits.gate = nullptr;
    }
}

void LetInputThroughDuringWaits(QObject* object) {
    if (object)
        object->setProperty(kAnswersDuringWaits, true);
}

void LetMouseThroughDuringWaits(QObject* surface) {
    if (surface)
        surface->setProperty(kSurfaceDuringWaits, true);
}

void EndWaitLoops() {
    if (!OnMainThread()) {
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] { EndWaitLoops(); }, Qt::QueuedConnection);
        return;
    }
    for (const QPointer<QEventLoop>& loop : Waits().loops)
        if (loop)
            loop->quit();
}

bool MainThreadWaiting() {
    return OnMainThread() && WaitDepth() > 0;
}

InputOpenDuringWaits::InputOpenDuringWaits() : previous_(g_openDepth) {
    if (OnMainThread())
        g_openDepth = WaitDepth() + 1;
}

InputOpenDuringWaits::~InputOpenDuringWaits() {
    if (OnMainThread())
        g_openDepth = previous_;
}

}  // namespace ostra::platform
