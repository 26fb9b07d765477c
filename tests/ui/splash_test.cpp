// The splash duties without a window of their own: the main window carries the launcher's title
// and goes with them, activation brings the main window and then the visible dialogs to the
// front, and the timer's watching of the clients and the filled tree is tested with the main
// window (main_form_test.cpp).
#include <QDialog>

#include <gtest/gtest.h>

#include <type_traits>

#include "ui/splash_form.h"
#include "ui/ui_test_support.h"

using namespace ostra;

static_assert(!std::is_base_of_v<QWidget, ui::TSplashForm_Login_OstraVx>,
              "the splash duties have no surface");

namespace {

// Records the windows brought to the front, in order.
class RaiseRecorder : public QObject {
  public:
    void Watch(QWidget* w) { w->installEventFilter(this); }
    QStringList raised;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ZOrderChange)
            raised << watched->objectName();
        return false;
    }
};

}  // namespace

TEST(SplashTest, MainWindowCarriesTheTitleAndGoesWithTheSplash) {
    test::FixedDisplay display(32);
    QPointer<ui::TMainForm> form;
    {
        ui::TSplashForm_Login_OstraVx splash(nullptr, QStringLiteral("启动器"));
        form = new ui::TMainForm(&splash, &display);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("启动器"));
        EXPECT_EQ(splash.MainForm(), form.data());
        // The main window is the application's own window, not one owned by another.
        EXPECT_EQ(form->parentWidget(), nullptr);
        EXPECT_TRUE(form->testAttribute(Qt::WA_QuitOnClose));
    }
    EXPECT_TRUE(form.isNull());
}

TEST(SplashTest, ActivationRaisesTheMainWindowThenTheVisibleDialogs) {
    test::FixedDisplay display(32);
    ui::TSplashForm_Login_OstraVx splash(nullptr, QStringLiteral("t"));
    auto* form = new ui::TMainForm(&splash, &display);
    form->CompositorRunning = [] { return false; };
    form->setObjectName("main");
    // Before the skin is applied nothing is raised.
    RaiseRecorder recorder;
    recorder.Watch(form);
    splash.ActivateHandler();
    EXPECT_TRUE(recorder.raised.isEmpty());

    form->LoadFromSkinTree(test::SkinTree("object MainForm: TMainForm\nend\n"), QString());
    form->setObjectName("main");
    auto* password = new QDialog(form);
    auto* settings = new QDialog(form);
    auto* hidden = new QDialog(form);
    password->setObjectName("password");
    settings->setObjectName("settings");
    hidden->setObjectName("hidden");
    for (QDialog* d : {password, settings, hidden}) {
        recorder.Watch(d);
        splash.AddFrontWindow(d);
    }
    password->show();
    settings->show();
    recorder.raised.clear();
    splash.ActivateHandler();
    EXPECT_EQ(recorder.raised, QStringList({"main", "password", "settings"}));
    // A dialog that is gone is skipped.
    delete password;
    recorder.raised.clear();
    splash.ActivateHandler();
    EXPECT_EQ(recorder.raised, QStringList({"main", "settings"}));
}
