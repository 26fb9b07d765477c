// The waits of the main thread: they end when the launcher is asked to end, let the close
// button's input and window closes through and keep every other click and key from the controls.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/termination.h"
#include "platform/wait_loop.h"
#include "support/fault_support.h"

using namespace ostra;

namespace {

// Counts the events of the kinds a control reacts to.
class Control : public QObject {
  public:
    using QObject::QObject;
    QList<QEvent::Type> seen;
    std::function<void()> onPress;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress ||
            e->type() == QEvent::Close) {
            seen << e->type();
            if (e->type() == QEvent::MouseButtonPress && onPress)
                onPress();
            return true;
        }
        return QObject::event(e);
    }
};

void PostPress(QObject* to) {
    QCoreApplication::postEvent(
        to, new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier));
}

class WaitLoopTest : public ::testing::Test {
  protected:
    void TearDown() override { platform::WithdrawTerminationRequest(); }
};

}  // namespace

TEST_F(WaitLoopTest, OnlyTheCloseButtonAndWindowClosesAnswerAndTheCloseEndsTheWait) {
    QObject window;
    Control start(&window), close(&window), other;
    auto* closeFace = new Control(&close);  // a child of the button: its picture, say
    platform::LetInputThroughDuringWaits(&close);
    close.onPress = [] { platform::RequestTermination(); };
    QTimer::singleShot(100, [&] {
        PostPress(&start);
        QCoreApplication::postEvent(
            &start, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QCoreApplication::postEvent(&other, new QEvent(QEvent::Close));
        PostPress(closeFace);
    });
    QTimer::singleShot(300, [&] { PostPress(&close); });
    test::TickCounter painting;
    QElapsedTimer waited;
    waited.start();
    platform::SystemClock().Sleep(10000);  // the list service's retry spacing
    EXPECT_LT(waited.elapsed(), 2000);
    EXPECT_GT(painting.ticks, 5) << "the loop went on while it waited";
    EXPECT_TRUE(start.seen.isEmpty()) << "a click or key on another control waits";
    EXPECT_EQ(other.seen, QList<QEvent::Type>{QEvent::Close});
    EXPECT_EQ(closeFace->seen, QList<QEvent::Type>{QEvent::MouseButtonPress});
    EXPECT_EQ(close.seen, QList<QEvent::Type>{QEvent::MouseButtonPress});

    // Once the end is asked, later waits do not start at all.
    waited.restart();
    platform::SystemClock().Sleep(5000);
    EXPECT_LT(waited.elapsed(), 500);

    // The filter went with the wait: controls get their input again.
    PostPress(&start);
    QCoreApplication::processEvents();
    EXPECT_EQ(start.seen.size(), 1);
}

TEST_F(WaitLoopTest, NestedWaitsAllEndOnTheRequest) {
    QElapsedTimer waited;
    waited.start();
    bool innerDone = false;
    QTimer::singleShot(50, [&] {
        platform::SystemClock().Sleep(10000);
        innerDone = true;
    });
    QTimer::singleShot(300, [] { platform::RequestTermination(); });
    platform::SystemClock().Sleep(10000);
    EXPECT_TRUE(innerDone);
    EXPECT_LT(waited.elapsed(), 2000);
}

TEST_F(WaitLoopTest, ABoxOpenedDuringTheWaitCanBeAnswered) {
    Control button;  // a button of the box
    QWindow box;
    box.setModality(Qt::ApplicationModal);
    QTimer::singleShot(50, [&] {
        box.show();
        PostPress(&button);
    });
    QTimer::singleShot(200, [&] {
        box.hide();
        PostPress(&button);  // the box is gone: the wait holds input again
    });
    QTimer::singleShot(400, [] { platform::RequestTermination(); });
    platform::SystemClock().Sleep(10000);
    EXPECT_EQ(button.seen, QList<QEvent::Type>{QEvent::MouseButtonPress});
}

TEST_F(WaitLoopTest, TheWindowSurfaceTakesTheMouseSoTheWindowCanBeMoved) {
    // The surface itself, not what lies on it: a button on the surface still waits.
    Control surface;
    Control button(&surface);
    platform::LetMouseThroughDuringWaits(&surface);
    QTimer::singleShot(50, [&] {
        PostPress(&surface);
        PostPress(&button);
        QCoreApplication::postEvent(
            &surface, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    });
    QTimer::singleShot(300, [] { platform::RequestTermination(); });
    platform::SystemClock().Sleep(10000);
    EXPECT_EQ(surface.seen, QList<QEvent::Type>{QEvent::MouseButtonPress});
    EXPECT_TRUE(button.seen.isEmpty());
}
