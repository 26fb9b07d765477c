/*
 * Plays a login on the main window from a 100 ms poll: each Tick fails on a front message box or
 * an overrun step, else tests the current Step's condition and, once it holds, saves a picture or
 * posts mouse and key events (or both) and advances. Advance restarts sinceStep_, so the timeout
 * is per step, not per run. The run ends in Fail, which stops the timer and exits the event loop
 * with 1, or in OnQuit after Started, which takes the last picture.
 */
#include "app/demo_autopilot.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidgetItem>

#include <cstdio>

#include "core/client_app.h"
#include "platform/trace.h"
#include "ui/controls/action_buttons.h"
#include "ui/controls/edits.h"
#include "ui/controls/labels.h"
#include "ui/controls/tree_view.h"
#include "ui/main_form.h"

namespace ostra::app {
namespace {

// Compared whole against the status label's text in the Connected step; any other wording keeps
// that step waiting.
const QString kServerUp = QStringLiteral("服务器状态良好");

// Used only in trace and failure messages; Failed falls out of the switch to the trailing return.
QString StepName(DemoAutopilot::Step step) {
    switch (step) {
        case DemoAutopilot::Step::Servers:
            return QStringLiteral("the server list");
        case DemoAutopilot::Step::Settled:
            return QStringLiteral("the end of the start-up check");
        case DemoAutopilot::Step::Connected:
            return QStringLiteral("the server connection");
        case DemoAutopilot::Step::Typed:
            return QStringLiteral("the account and password typing");
        case DemoAutopilot::Step::Started:
            return QStringLiteral("the login and game start");
        case DemoAutopilot::Step::Done:
            return QStringLiteral("done");
        case DemoAutopilot::Step::Failed:
            break;
    }
    return QStringLiteral("failed");
}

// Input is posted, not sent: it reaches the controls from the event loop, through the same
// delivery (focus, hit tests, the controls' own handlers) as a player's mouse and keyboard.
void PostClick(QWidget* target, const QPoint& at) {
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    // Press, then release at the same local point; the release reports no buttons held, as after a
    // real click.
    QCoreApplication::postEvent(
        target, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton,
                                Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        target, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier));
}

void PostTyping(QWidget* target, const QString& text) {
    for (QChar c : text) {
        // ASCII characters map to their upper-case code, which matches Qt's key codes for letters
        // and digits; others get Key_unknown and rely on the event's text. For 'a' the key is
        // 0x41, Qt::Key_A.
        const int key = c.unicode() < 0x80 ? c.toUpper().unicode() : int(Qt::Key_unknown);
        QCoreApplication::postEvent(target,
                                    new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, c));
        QCoreApplication::postEvent(target,
                                    new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, c));
    }
}

// The first server node of the tree, its group opened so it can be clicked.
QTreeWidgetItem* FirstServer(QTreeWidget& tree) {
    // Scans top-level items in order and returns the first child of the first group that has any;
    // null when no group has children.
    for (int g = 0; g < tree.topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = tree.topLevelItem(g);
        if (group->childCount() > 0)
            return group->child(0);
    }
    return nullptr;
}

// The main window as a player sees it: the layer's artwork under the window's controls.
QImage WindowPicture(ui::TMainForm& form) {
    return form.grab().toImage();
}

ui::TuStartBtton* StartButton(ui::TMainForm& form) {
    // The form may hold several start buttons; the first visible one is taken, null if none shows.
    for (ui::TuStartBtton* button : form.findChildren<ui::TuStartBtton*>())
        if (button->isVisible())
            return button;
    return nullptr;
}

}  // namespace

std::optional<AutopilotScript> AutopilotFromEnvironment() {
    AutopilotScript script;
    script.folder = qEnvironmentVariable("OSTRA_DEMO_AUTOPILOT");
    if (script.folder.isEmpty())
        return std::nullopt;
    script.account = qEnvironmentVariable("OSTRA_DEMO_ACCOUNT");
    script.password = qEnvironmentVariable("OSTRA_DEMO_PASSWORD");
    return script;
}

DemoAutopilot::DemoAutopilot(AutopilotScript script, ui::TMainForm& form, core::TuClientApp& app,
                             QObject* parent)
    : QObject(parent), script_(std::move(script)), form_(&form), app_(&app) {
    // Steps wait for conditions by polling rather than by signals.
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &DemoAutopilot::Tick);
    // The launcher ends itself once the game client runs; the last picture is taken then,
    // while the windows still stand.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &DemoAutopilot::OnQuit);
}

void DemoAutopilot::Start() {
    QDir().mkpath(script_.folder);
    platform::Trace(QStringLiteral("autopilot: pictures go to %1").arg(script_.folder));
    sinceStep_.start();
    timer_.start();
}

QString DemoAutopilot::StatusText() const {
    // QPointer makes form_ null once the window is deleted, so this yields an empty string then.
    return form_ && form_->FTuInfLable ? form_->FTuInfLable->text() : QString();
}

// Traces the step being left, then resets the step clock for the next one.
void DemoAutopilot::Advance(Step next) {
    platform::Trace(QStringLiteral("autopilot: %1: done").arg(StepName(step_)));
    step_ = next;
    sinceStep_.restart();
}

void DemoAutopilot::Shot(const QString& name) {
    if (!form_)
        return;
    QImage picture = WindowPicture(*form_);
    // A box in front of the window belongs in the picture: it is what the player looks at.
    if (QWidget* box = QApplication::activeModalWidget(); box && box != form_) {
        QPainter p(&picture);
        const QPixmap front = box->grab();
        // Centred on the window picture: a 200-wide box on an 800-wide picture goes at x = 300.
        p.drawPixmap((picture.width() - front.width()) / 2, (picture.height() - front.height()) / 2,
                     front);
    }
    const QString path = QDir(script_.folder).filePath(name);
    if (!picture.save(path, "PNG"))
        std::fprintf(stderr, "ostra-launcher: autopilot: cannot write %s\n", qPrintable(path));
}

void DemoAutopilot::Fail(const QString& why) {
    // Set before the picture so that OnQuit does nothing if the application then quits.
    step_ = Step::Failed;
    timer_.stop();
    Shot(QStringLiteral("failed.png"));
    std::fprintf(stderr, "ostra-launcher: autopilot: %s (status line: \"%s\")\n", qPrintable(why),
                 qPrintable(StatusText()));
    platform::Trace(QStringLiteral("autopilot: %1").arg(why));
    QCoreApplication::exit(1);
}

void DemoAutopilot::OnQuit() {
    // Only a quit after the start click counts as success; a quit in any other step leaves no
    // final picture.
    if (step_ != Step::Started)
        return;
    timer_.stop();
    Shot(QStringLiteral("4-started.png"));
    Advance(Step::Done);
}

void DemoAutopilot::Tick() {
    if (!form_ || !app_)
        return Fail(QStringLiteral("the main window is gone"));
    // No box is part of the flow: one means something went wrong, and it says what.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        return Fail(QStringLiteral("a box appeared: ") + box->text());
    // Time since the last Advance; at the default 30000 ms a step stuck since Start fails on the
    // first tick past 30 s.
    if (sinceStep_.elapsed() > script_.stepTimeoutMs)
        return Fail(QStringLiteral("%1 did not happen within %2 ms")
                        .arg(StepName(step_))
                        .arg(script_.stepTimeoutMs));

    ui::TuTreeView* tree = form_->TreeView;
    switch (step_) {
        case Step::Servers:
            if (!tree)
                return Fail(QStringLiteral("the skin has no server tree"));
            // Waits until the list has at least one server; the tree may fill only after the first
            // ticks.
            if (FirstServer(*tree)) {
                Shot(QStringLiteral("1-servers.png"));
                Advance(Step::Settled);
            }
            return;
        case Step::Settled: {
            // The start-up check is over, no run locks the tree, and the window's own first
            // connection has been made: a click now is not undone by either.
            if (app_->CheckVer() || app_->DownManager().Running() || app_->State().g_boTreeFilled ||
                !tree->isEnabled())
                return;
            QTreeWidgetItem* server = FirstServer(*tree);
            server->parent()->setExpanded(true);
            tree->scrollToItem(server);
            const QRect rect = tree->visualItemRect(server);
            // An empty rectangle means the row is not laid out yet; the next tick tries again.
            if (rect.isEmpty())
                return;
            platform::Trace(QStringLiteral("autopilot: clicking %1").arg(server->text(0)));
            // The click goes to the viewport because item views take mouse events there, at the
            // row's centre.
            PostClick(tree->viewport(), rect.center());
            Advance(Step::Connected);
            return;
        }
        case Step::Connected: {
            ui::TuStartBtton* start = StartButton(*form_);
            // All four must hold: the connected flag, the exact status text, and a visible,
            // enabled start button.
            if (!app_->FConnected || StatusText() != kServerUp || !start || !start->isEnabled())
                return;
            if (!form_->EditID || !form_->EditPW)
                return Fail(QStringLiteral("the skin has no account or password edit"));
            Shot(QStringLiteral("2-connected.png"));
            form_->activateWindow();
            // Events are queued in order, so the click on each edit is handled before that edit's
            // keys.
            PostClick(form_->EditID, form_->EditID->rect().center());
            PostTyping(form_->EditID, script_.account);
            PostClick(form_->EditPW, form_->EditPW->rect().center());
            PostTyping(form_->EditPW, script_.password);
            Advance(Step::Typed);
            return;
        }
        case Step::Typed: {
            // Waits until the posted keys have been processed and both edits hold exactly the
            // script's text.
            if (form_->EditID->text() != script_.account ||
                form_->EditPW->text() != script_.password)
                return;
            Shot(QStringLiteral("3-login.png"));
            ui::TuStartBtton* start = StartButton(*form_);
            if (!start || !start->isEnabled())
                return Fail(QStringLiteral("the start button is not available"));
            PostClick(start, start->rect().center());
            Advance(Step::Started);
            return;
        }
        case Step::Started:  // the launcher ends once the client runs; OnQuit takes it from here
        case Step::Done:
        case Step::Failed:
            return;
    }
}

}  // namespace ostra::app
