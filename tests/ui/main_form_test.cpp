// The main window with the real controller offscreen: the binding table on a skin with every
// class and on one with none, damaged skins, and the default skin end to end against the
// reference list service (tree filled, colours, first connection, a click on a server, the
// edits' placeholders).
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "appendix/skin_data.h"
#include "core/client_app.h"
#include "devserver/list_service_server.h"
#include "devserver/served_on_loopback.h"
#include "form_stream/form_stream_writer.h"
#include "platform/clock.h"
#include "platform/termination.h"
#include "support/fake_clock.h"
#include "support/recording_prompt.h"
#include "support/temp_dir.h"
#include "ui/controls/action_buttons.h"
#include "ui/controls/combo_boxes.h"
#include "ui/controls/edits.h"
#include "ui/controls/labels.h"
#include "ui/controls/picture.h"
#include "ui/controls/progress_bars.h"
#include "ui/controls/std_controls.h"
#include "ui/controls/tree_view.h"
#include "ui/controls/web_browser.h"
#include "ui/main_form.h"
#include "ui/main_form_view.h"
#include "ui/splash_form.h"
#include "ui/ui_test_support.h"

using namespace ostra;

namespace {

const char* kListData = R"({
  "index": ["{base}/gsl/auth/mod_list_auth/m.json"],
  "modLists": {"m.json": {"modData": [{"srvlist": "{base}/gsl/auth/server_list_auth/s.json"}]}},
  "serverLists": {
    "s.json": {"serverGroup": [{"tag": 1, "name": "一区"}, {"tag": 2, "name": "二区"}],
               "serverData": [
                 {"tag": 1, "srvid": 11, "port": 7000, "state": 2, "srvname": "A", "srvip": "127.0.0.1"},
                 {"tag": 1, "srvid": 12, "port": 7000, "state": 4, "srvname": "B", "srvip": "127.0.0.1"},
                 {"tag": 2, "srvid": 21, "port": 7000, "state": 1, "srvname": "X", "srvip": "127.0.0.1"}]}
  }
})";

// Every class the launcher registers, the home-page link twice.
const char* kEveryClass = R"(object MainForm: TMainForm
  ClientWidth = 867
  ClientHeight = 461
  object Img: TuImage
    Width = 10
    Height = 10
    Picture.Data = {@PNG@}
  end
  object B1: TuImageButton
  end
  object Home1: TuURLButton
    URL = 'https://one.example/'
    URLKind = ukHomePage
  end
  object Home2: TuURLButton
    URL = 'https://two.example/'
    URLKind = ukHomePage
  end
  object Pay: TuURLButton
    URL = 'https://pay.example/'
    URLKind = ukPayPage
  end
  object Contact: TuURLButton
    URL = 'https://contact.example/'
    URLKind = ukContactPage
  end
  object Start: TuStartBtton
  end
  object Min: TuMinimizeButton
  end
  object Close: TuCloseButton
  end
  object Config: TuConfigButton
  end
  object Reg: TuRegisterButton
  end
  object ChangePass: TuChangePassButton
  end
  object GetBack: TuGetBackPassButton
  end
  object Browser: TuWebBrowser
    OpenUrl = ''
  end
  object Cur: TuCurProgressBar
    Position = 5
  end
  object All: TuAllProgressBar
    Position = 7
  end
  object Caption1: TuLable
    Caption = 'title'
  end
  object Status: TuInfLable
    Caption = 'left over'
  end
  object Tree: TuTreeView
  end
  object ServerCombo: TuServerCombobox
    Items.Strings = ('one' 'two')
  end
  object Resolution: TuResolutionCombobox
  end
  object ResolutionButton: TuResolutionButton
  end
  object Repair: TuRepairButton
  end
  object Inner: TuForm
  end
  object Account: TuIDEdit
  end
  object Password: TuPWEdit
  end
  object Phone: TuPhoneBtn
    Caption = '获取验证码'
  end
  object PhoneRepair: TuPhoneRepairButton
  end
  object Switch: TLoginExchange
  end
  object QQ: TuQQBtton
  end
  object WeiXin: TuWeiXinBtton
  end
  object Kit: Tu360Btton
  end
end
)";

// The skin with every class, its picture a real PNG.
ui::FormObject EveryClassTree() {
    // A 10 by 10 red picture at half alpha, so the window has real pixels to draw; OneWindowTest
    // shows such pictures keeping their alpha in the window's layer.
    const QByteArray png = test::PngBytes({10, 10}, QColor(255, 0, 0, 128));
    QByteArray text(kEveryClass);
    // PictureDataOfFile puts a length byte and the class name before the file, as PictureTest
    // checks: byte 9, "TPngImage", then the PNG. The hex of that replaces @PNG@ because the text
    // form writes binary property values as hex inside braces.
    text.replace("@PNG@", ui::PictureDataOfFile(png).value().toHex());
    return test::SkinTree(text);
}

// Turns a parsed form tree back into a binary form stream and encodes it as a skin block, the same
// input that FormCreate is given for a real skin.
QByteArray SkinBlock(const ui::FormObject& tree) {
    return appendix::EncodeSkinData(ui::WriteFormStream(tree).value());
}

class MainFormTest : public ::testing::Test {
  protected:
    // folders_ keeps the user folders inside tmp_. A zero port would mean the loopback list
    // service never started, and every download test after it would only time out.
    void SetUp() override {
        folders_.emplace(tmp_.path());
        ASSERT_GT(list_.port(), 0);
        record_.sTitle = QStringLiteral("界面测试");
        // Points the controller's list address at the loopback service, so StartupCheck downloads
        // kListData and not anything from the network.
        record_.ServerListURL = list_.base() + "/gsl/main/index";
        // The lambda captures this and returns record_ each time it runs, so a change a test makes
        // to record_ after SetUp is seen by the controller. Http is real and talks to the loopback
        // service, while time and prompts are replaced.
        core::ClientAppServices services{&clock_, &http_, &prompt_, [this] { return record_; },
                                         &catalogue::StartServerListDownload};
        // Everything the start-up check writes stays in the test's folder; no client run locks
        // the tree.
        services.executablePath = tmp_.write("launcher/ostra", "launcher");
        services.registryFile = tmp_.file("registry.ini");
        services.desktopFolder = tmp_.file("Desktop");
        services.clientRunAtStartup = false;
        app_ = std::make_unique<core::TuClientApp>(services);
    }
    // Reverse order of dependence: the form holds the splash, the splash holds the controller, and
    // the folders are restored only after nothing can write into them.
    void TearDown() override {
        form_.reset();
        splash_.reset();
        app_.reset();
        folders_.reset();
    }

    // The old form goes before the old splash and before display_ is replaced, because the form
    // was built on both. bits picks the display depth, and 16 keeps pictures as controls instead
    // of drawing them in a layer.
    ui::TMainForm& Create(const QByteArray& block, int bits = 32) {
        form_.reset();
        splash_.reset();
        display_ = std::make_unique<test::FixedDisplay>(bits);
        splash_ = std::make_unique<ui::TSplashForm_Login_OstraVx>(app_.get(), record_.sTitle);
        form_.reset(new ui::TMainForm(splash_.get(), display_.get()));
        // Loads the skin block, binds the controls to the controller and shows the window, or
        // falls back to the built-in skin with an error in LoadReport.
        form_->FormCreate(app_.get(), block);
        return *form_;
    }

    test::TempDir tmp_;
    std::optional<test::UserFolders> folders_;
    // Serves the JSON of kListData. The main index path in SetUp leads through the mod list to
    // s.json, which gives two groups and three servers.
    devserver::ServedOnLoopback<devserver::ListService> list_{
        QJsonDocument::fromJson(kListData).object()};
    test::FakeClock clock_;
    platform::QtHttpClient http_;
    test::RecordingPrompt prompt_;
    appendix::TLauncherConfig record_;
    std::unique_ptr<core::TuClientApp> app_;
    std::unique_ptr<test::FixedDisplay> display_;
    std::unique_ptr<ui::TSplashForm_Login_OstraVx> splash_;
    std::unique_ptr<ui::TMainForm> form_;
};

}  // namespace

TEST_F(MainFormTest, BindingOnASkinWithEveryClass) {
    // created counts every object below the root: the 32 children of kEveryClass, from Img to Kit.
    ui::TMainForm& form = Create(SkinBlock(EveryClassTree()));
    EXPECT_TRUE(form.LoadReport.error.isEmpty()) << form.LoadReport.error.toStdString();
    EXPECT_EQ(form.LoadReport.created, 32);
    EXPECT_TRUE(form.SkinLoaded);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(&app_->View(), &form.View());
    EXPECT_TRUE(app_->StartupTimer().isActive());

    EXPECT_TRUE(form.WebBrowser && form.FTuCurProgressBar && form.FTuAllProgressBar &&
                form.FTuInfLable && form.TreeView && form.ResolutionCombobox && form.EditID &&
                form.EditPW && form.PhoneBtn && form.LoginExchange);
    EXPECT_TRUE(form.WebBrowser->Silent());
    // Both home-page buttons set the address, and the later one in the skin wins: two.example, not
    // one.example.
    EXPECT_EQ(app_->sHomePage, "https://two.example/");
    EXPECT_EQ(app_->sPayPage, "https://pay.example/");
    EXPECT_EQ(app_->sContactPage, "https://contact.example/");
    // Right after loading, the buttons that need a server or an account are disabled, while
    // Config, Repair, Kit and Close stay usable.
    for (const char* name : {"Start", "Reg", "GetBack", "ChangePass", "QQ", "WeiXin"})
        EXPECT_FALSE(form.findChild<QWidget*>(name)->isEnabled()) << name;
    for (const char* name : {"Config", "Repair", "Kit", "Close"})
        EXPECT_TRUE(form.findChild<QWidget*>(name)->isEnabled()) << name;
    // The skin's Position 5 and 7, its status caption and its combo items are all cleared at
    // binding, so no leftover skin values show as live state.
    EXPECT_EQ(form.FTuCurProgressBar->Position(), 0);
    EXPECT_EQ(form.FTuAllProgressBar->Maximum(), 0);
    EXPECT_TRUE(form.FTuInfLable->text().isEmpty());
    EXPECT_EQ(form.findChild<ui::TuServerCombobox*>("ServerCombo")->count(), 0);
    auto* image = form.findChild<ui::TuImage*>("Img");
    // On a 32-bit display the picture is hidden as a control and tagged for the window's layer,
    // where the form draws it instead.
    EXPECT_TRUE(image->isHidden());
    EXPECT_EQ(image->Tag, ui::kSplashLayerTag);
    // The code button's caption from the skin ends up as its Hint.
    EXPECT_EQ(form.PhoneBtn->Hint, QStringLiteral("获取验证码"));
    // The controller filled the resolution list through the view at start-up.
    app_->FillResolutionList();
    // The count below is what the view holds after the controller fills it.
    EXPECT_EQ(form.ResolutionCombobox->count(), 10);
    // The window draws the picture in its own layer, and is named after the launcher.
    EXPECT_EQ(form.Layer().size(), form.size());
    EXPECT_EQ(form.windowTitle(), record_.sTitle);
}

// The switch's Check from the skin reaches the login mode although the skin is bound before the
// controller has the window's view.
TEST_F(MainFormTest, LoginSwitchOfTheSkinCountsFromTheStart) {
    // Each pass starts the login mode at the opposite of Check, so a pass can only succeed if the
    // skin's value was applied after the controller got the view.
    for (const bool check : {false, true}) {
        QByteArray text = R"(object MainForm: TMainForm
  object Phone: TuPhoneBtn
    Caption = '获取验证码'
  end
  object Switch: TLoginExchange
    Check = @CHECK@
  end
end
)";
        text.replace("@CHECK@", check ? "True" : "False");
        app_->State().login.g_boLoginByPassword = !check;
        ui::TMainForm& form = Create(SkinBlock(test::SkinTree(text)));
        ASSERT_TRUE(form.LoginExchange);
        EXPECT_EQ(form.LoginExchange->Check(), check);
        EXPECT_EQ(app_->State().login.g_boLoginByPassword, check) << "Check = " << check;
        // The code button shows exactly in code login.
        EXPECT_EQ(form.PhoneBtn->isVisible(), !check) << "Check = " << check;
    }
}

TEST_F(MainFormTest, SkinWithNoneOfTheClasses) {
    const char* text = R"(object MainForm: TMainForm
  object Plain: TPanel
    object Words: TLabel
      Caption = 'no launcher controls'
    end
  end
end
)";
    ui::TMainForm& form = Create(SkinBlock(test::SkinTree(text)));
    // Two because the nested label counts as well as its panel, even though neither is a launcher
    // class.
    EXPECT_EQ(form.LoadReport.created, 2);
    EXPECT_FALSE(form.TreeView || form.WebBrowser || form.EditID || form.FTuInfLable);
    ui::MainFormView& view = form.View();
    EXPECT_FALSE(view.HasServerTree());
    EXPECT_FALSE(view.HasButton(view::ViewButton::Start));
    // Every operation of the controller runs without the controls.
    app_->Print(state::mtError, "nothing shows this");
    app_->FillResolutionList();
    app_->EnableButtons(true);
    app_->ToggleResolutionList();
    app_->StartupCheck();
    // The download still runs without a tree: FServerList reaches the three servers of kListData.
    EXPECT_TRUE(test::WaitFor([&] { return app_->ServerInfo().FServerList.Count() == 3; }));
}

TEST_F(MainFormTest, DamagedSkinGivesTheBuiltInSkinAndSaysSo) {
    const QByteArray good = SkinBlock(EveryClassTree());
    // Empty, not encoded, encoded but not a form stream, and cut in half. Each one must lead to
    // the built-in skin.
    const QByteArray blocks[] = {
        QByteArray(), QByteArray("not enciphered at all"),
        appendix::EncodeSkinData("TPF0 but not really a form"),
        good.left(good.size() / 2),  // truncated
    };
    for (const QByteArray& block : blocks) {
        ui::TMainForm& form = Create(block);
        EXPECT_FALSE(form.LoadReport.error.isEmpty());
        // The default skin stands in: a usable window with the server tree and the edits.
        EXPECT_TRUE(form.TreeView && form.EditID && form.EditPW && form.FTuInfLable);
        EXPECT_TRUE(form.View().HasButton(view::ViewButton::Start));
        EXPECT_EQ(form.FTuInfLable->text(), QStringLiteral("登录器皮肤无法读取，已换用内置皮肤"));
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
        // The size expected of the built-in skin, which every damaged block falls back to.
        EXPECT_EQ(form.size(), QSize(867, 461));
        EXPECT_EQ(&app_->View(), &form.View());
        EXPECT_TRUE(app_->StartupTimer().isActive());
    }
}

// The launcher class TuStartBtton sits inside the unknown TSomethingElse, so it must go with its
// parent. Status carries a property no class knows, and must still load.
TEST_F(MainFormTest, AnUnknownClassIsSkippedWithItsChildrenAndTheRestLoads) {
    const char* text = R"(object MainForm: TMainForm
  object Status: TuInfLable
    Caption = 'x'
    NoSuchProperty = 5
  end
  object Odd: TSomethingElse
    object Inside: TuStartBtton
    end
  end
  object Tree: TuTreeView
  end
end
)";
    ui::TMainForm& form = Create(SkinBlock(test::SkinTree(text)));
    EXPECT_TRUE(form.LoadReport.error.isEmpty());
    ASSERT_EQ(form.LoadReport.unknown.size(), 1);
    EXPECT_TRUE(form.LoadReport.unknown[0].contains("TSomethingElse"));
    EXPECT_EQ(form.LoadReport.skipped.size(), 1);
    EXPECT_TRUE(form.FTuInfLable);
    EXPECT_TRUE(form.TreeView);
    EXPECT_FALSE(form.findChild<QWidget*>("Inside"));
}

TEST_F(MainFormTest, ImagesStayOnTheWindowOfA16BitDisplay) {
    // A 16-bit display gets no layer, so the picture stays a visible control with tag 0.
    ui::TMainForm& form = Create(SkinBlock(EveryClassTree()), 16);
    auto* image = form.findChild<ui::TuImage*>("Img");
    EXPECT_FALSE(image->isHidden());
    EXPECT_EQ(image->Tag, 0);
    EXPECT_TRUE(form.Layer().isNull());
}

TEST_F(MainFormTest, DefaultSkinEndToEnd) {
    // OSTRA_SKINS_DIR is given by the build. The skin is read raw and encoded here, the same way
    // as in the other tests.
    const QByteArray skin = test::ReadFile(QStringLiteral(OSTRA_SKINS_DIR "/default/default.skin"));
    ASSERT_FALSE(skin.isEmpty());
    QList<int> connects;
    QList<QTreeWidgetItem*> changes;
    ui::TMainForm& form = Create(appendix::EncodeSkinData(skin));
    // Hooked after Create and before StartupCheck, so every connection and node change that
    // follows is recorded.
    splash_->ConnectServer = [&](int index) { connects << index; };
    form.Events.TreeChangeNode = [&](QTreeWidgetItem* node) { changes << node; };
    EXPECT_TRUE(form.LoadReport.error.isEmpty()) << form.LoadReport.error.toStdString();
    EXPECT_TRUE(form.LoadReport.skipped.isEmpty())
        << form.LoadReport.skipped.join("; ").toStdString();
    // Starts the list download. WaitFor polls until the status label reports the list complete,
    // and the colour is checked after that.
    app_->StartupCheck();
    ASSERT_TRUE(test::WaitFor(
        [&] { return form.FTuInfLable->text() == QStringLiteral("服务器列表信息获取完毕"); }));
    EXPECT_EQ(form.FTuInfLable->palette().color(QPalette::WindowText), QColor(0, 255, 0));

    ui::TuTreeView* tree = form.TreeView;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("一区"));
    // In group 1, B (state 4, "维护") is listed before A (state 2, "畅通"), even though A comes first
    // in kListData. The first child is selected.
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("B-维护"));
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), QStringLiteral("A-畅通"));
    EXPECT_EQ(tree->Selected(), tree->topLevelItem(0)->child(0));
    QStyleOptionViewItem option;
    tree->OnAdvancedCustomDrawItem(tree->topLevelItem(0), option);
    // Group rows draw yellow and the live server X draws green.
    EXPECT_EQ(option.palette.color(QPalette::Text), QColor(0xFF, 0xFF, 0x00));
    tree->OnAdvancedCustomDrawItem(tree->topLevelItem(1)->child(0), option);
    EXPECT_EQ(option.palette.color(QPalette::Text), QColor(0x00, 0xFF, 0x00));
    // kServerIndexRole holds the server's index in FServerList. Here it finds X so that X can be
    // marked as no longer active.
    const int xIndex = tree->topLevelItem(1)->child(0)->data(0, ui::kServerIndexRole).toInt();
    app_->ServerInfo().FServerList.GetItem(xIndex)->FActive = false;
    option.state |= QStyle::State_Selected;
    tree->OnAdvancedCustomDrawItem(tree->topLevelItem(1)->child(0), option);
    // X is now inactive and selected, so it draws red and bold.
    EXPECT_EQ(option.palette.color(QPalette::Text), QColor(0xFF, 0x00, 0x00));
    EXPECT_TRUE(option.font.bold());

    // The splash window's timer makes the first connection, once.
    EXPECT_TRUE(app_->State().g_boTreeFilled);
    // The second tick must not connect again: the first one clears g_boTreeFilled, and that flag
    // gates the connection.
    splash_->TimerTimer();
    splash_->TimerTimer();
    EXPECT_EQ(connects, QList<int>{tree->Selected()->data(0, ui::kServerIndexRole).toInt()});
    EXPECT_FALSE(app_->State().g_boTreeFilled);

    // The player picks another server.
    changes.clear();
    QTreeWidgetItem* x = tree->topLevelItem(1)->child(0);
    // A real click on X's row must fire TreeChangeNode exactly once, with X.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(x).center());
    EXPECT_EQ(changes, QList<QTreeWidgetItem*>{x});

    // The account edit: placeholder of the skin, gone on entering, back on leaving.
    ui::TuIDEdit* account = form.EditID;
    EXPECT_EQ(account->FHelpTextDef, QStringLiteral("用户名/邮箱/手机号"));
    // Offscreen, focus only takes effect in the active window. Focus goes to the tree first so
    // that the account edit gets a real focus-in.
    QApplication::setActiveWindow(&form);
    tree->setFocus(Qt::TabFocusReason);
    account->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::WaitFor([&] { return account->hasFocus(); }));
    // Entering the edit hides the skin's placeholder.
    EXPECT_TRUE(account->FHelpText.isEmpty());
    QTest::keyClicks(account, "player");
    QTest::keyClick(account, Qt::Key_Return);
    EXPECT_EQ(account->text(), "player");
    // The edit is emptied before it loses focus, because the placeholder comes back only on an
    // empty field.
    account->clear();
    form.EditPW->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::WaitFor([&] { return form.EditPW->hasFocus(); }));
    EXPECT_EQ(account->FHelpText, QStringLiteral("用户名/邮箱/手机号"));
    EXPECT_TRUE(form.EditPW->FHelpText.isEmpty());
}

TEST_F(MainFormTest, SplashTimerWatchesClientsAndTheFilledTree) {
    // A skin with no controls, so the timer's paths for a missing tree and a missing login are the
    // ones tested.
    Create(SkinBlock(test::SkinTree("object MainForm: TMainForm\nend\n")));
    int connects = 0;
    splash_->ConnectServer = [&](int) { ++connects; };
    // Only pid 200 counts as running. "100" is dropped as finished, and "not a number" has no pid
    // to check.
    splash_->ClientRunning = [](qint64 pid) { return pid == 200; };
    app_->State().g_RunningClients = {"100", "not a number", "200"};
    app_->State().g_boTreeFilled = true;
    ui::TMainForm& form = *form_;
    form.hide();
    // One tick prunes the client list, shows the hidden launcher again, clears the flag and keeps
    // ticking every 1000 ms.
    splash_->TimerTimer();
    EXPECT_EQ(app_->State().g_RunningClients, QStringList{"200"});
    EXPECT_TRUE(form.isVisible());  // fewer clients than allowed: the launcher comes back
    // No tree in the skin: the flag is cleared and nothing connects.
    EXPECT_FALSE(app_->State().g_boTreeFilled);
    EXPECT_EQ(connects, 0);
    EXPECT_EQ(splash_->Timer.interval(), 1000);
    EXPECT_TRUE(splash_->Timer.isActive());
}

TEST(GameClientRunningTest, ChildrenAndStrangers) {
    // Pid 0 never counts as a client, and the test's own process does.
    EXPECT_FALSE(ui::GameClientRunning(0));
    EXPECT_TRUE(ui::GameClientRunning(QCoreApplication::applicationPid()));
    QProcess child;
    child.start("/bin/true");
    ASSERT_TRUE(child.waitForStarted());
    const qint64 pid = child.processId();
    // The child has exited once waitForFinished returns, so its old pid must no longer count as
    // running.
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_FALSE(ui::GameClientRunning(pid));
}

// While the launcher waits for the network, the close button and the window manager's close end
// it; the other buttons wait.
TEST_F(MainFormTest, OnlyClosingAnswersWhileTheLauncherWaits) {
    const QByteArray skin = test::ReadFile(QStringLiteral(OSTRA_SKINS_DIR "/default/default.skin"));
    ASSERT_FALSE(skin.isEmpty());
    ui::TMainForm& form = Create(appendix::EncodeSkinData(skin));
    form.show();
    auto* start = form.findChild<ui::TuStartBtton*>();
    auto* close = form.findChild<ui::TuCloseButton*>();
    ASSERT_TRUE(start && close);
    // The clicks can only land if Sleep keeps events flowing. The start click comes first, at 100
    // ms, to show that it is held back while the close at 300 ms is not.
    QTimer::singleShot(
        100, [&] { QTest::mouseClick(start, Qt::LeftButton, {}, start->rect().center()); });
    QTimer::singleShot(
        300, [&] { QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center()); });
    QElapsedTimer waited;
    waited.start();
    // A sleep of 10000 ms that the close should cut short well before it ends.
    platform::SystemClock().Sleep(10000);  // the list service's retry spacing
    // Ended by the close, not by the spacing (the bound leaves room for a busy machine).
    EXPECT_LT(waited.elapsed(), 8000);
    EXPECT_TRUE(platform::TerminationRequested());
    // The start button's click never reached the login (it would have asked for an account).
    EXPECT_TRUE(prompt_.boxes.isEmpty());

    // The window manager's close does what the close button does.
    platform::WithdrawTerminationRequest();
    form.close();
    EXPECT_TRUE(platform::TerminationRequested());
}

TEST_F(MainFormTest, FocusStartsInTheLoginFieldsEnterStartsAndALongStatusShowsInFull) {
    const QByteArray text = R"(object MainForm: TMainForm
  Width = 400
  Height = 200
  object Account: TuIDEdit
    Width = 100
    Height = 20
    TabOrder = 0
  end
  object Password: TuPWEdit
    Top = 30
    Width = 100
    Height = 20
    TabOrder = 1
  end
  object Start: TuStartBtton
    Top = 60
    Width = 80
    Height = 30
  end
  object Status: TuInfLable
    Top = 100
    Width = 60
    Height = 16
  end
end
)";
    {
        // Nobody remembered: the account field.
        ui::TMainForm& form = Create(SkinBlock(test::SkinTree(text)));
        // With no remembered account, focus starts in the account field.
        EXPECT_EQ(form.focusWidget(), form.EditID.data());
    }
    // An account remembered from the last run: the password field.
    app_->State().login.g_sLoginAccount = QStringLiteral("player");
    ui::TMainForm& form = Create(SkinBlock(test::SkinTree(text)));
    EXPECT_EQ(form.EditID->text(), "player");
    EXPECT_EQ(form.focusWidget(), form.EditPW.data());

    // Enter in the password field presses 开始游戏 once it can be pressed.
    auto* start = form.findChild<ui::TuStartBtton*>("Start");
    ASSERT_TRUE(start);
    QSignalSpy clicks(start, &QAbstractButton::clicked);
    // Start is still disabled, so Return must not click it.
    QTest::keyClick(form.EditPW.data(), Qt::Key_Return);
    EXPECT_EQ(clicks.size(), 0);  // disabled until a server answers
    start->setEnabled(true);
    QTest::keyClick(form.EditPW.data(), Qt::Key_Return);
    EXPECT_EQ(clicks.size(), 1);

    // A status line wider than its label is there in full as the tooltip.
    auto* status = form.findChild<ui::TuInfLable*>("Status");
    const QString longLine =
        QStringLiteral("服务器列表获取失败(连接超时),显示的是上次保存的服务器列表");
    // The text is far wider than the label's 60 pixels, so the full text becomes the tooltip. A
    // short status clears it again.
    form.View().SetStatusLabels(longLine, QColor(255, 255, 0));
    EXPECT_EQ(status->toolTip(), longLine);
    form.View().SetStatusLabels(QStringLiteral("良好"), QColor(0, 255, 0));
    EXPECT_TRUE(status->toolTip().isEmpty());
}
