// The game settings dialog and the game directory form offscreen: their controls, the screen
// sizes made from the display's modes, the controller's settings operation through the real
// dialog (placement, load, OK, Cancel), the link label's colours, and the directory remembered
// for the channel. Also renders every dialog, to look at and to check it draws in the skin's
// colours.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QLayout>
#include <QTest>

#include "form_windows_fixture.h"
#include "launch/ini_file.h"
#include "launch/select_path_form.h"
#include "ui/forms/select_path_form.h"

using namespace ostra;

namespace {

using SettingFormTest = test::FormWindowsTest;

QStringList Items(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
    return items;
}

}  // namespace

TEST_F(SettingFormTest, ControlsAndScreenSizes) {
    ui::TFrmSetting& w = *setting_;
    EXPECT_EQ(w.windowTitle(), "游戏设置");
    EXPECT_TRUE(w.windowFlags() & Qt::Tool);
    EXPECT_EQ(w.size(), QSize(258, 169));
    EXPECT_EQ(w.chkMainI->text(), "经典界面");
    EXPECT_TRUE(w.chkMainI->isChecked());
    EXPECT_FALSE(w.chkMainI->isEnabled());
    EXPECT_EQ(w.chkWindow->text(), "窗口模式");
    EXPECT_EQ(w.Label1->text(), "分辨率");
    EXPECT_EQ(w.chkVBlank->text(), "垂直同步");
    EXPECT_EQ(w.chk3D->text(), "3D加速");
    EXPECT_EQ(w.btnOK->text(), "确定");
    EXPECT_TRUE(w.btnOK->isDefault());
    EXPECT_EQ(w.btnCancel->text(), "取消");
    EXPECT_EQ(Items(*w.cbbScreenSize), (QStringList{"800x600", "1280x720", "1920x1080"}));

    // A display without a mode wider than 640 offers the two fallback sizes.
    launch::TGameSettingsDialog model;
    ui::TFrmSetting narrow(model, {{640, 480}, {320, 240}});
    EXPECT_EQ(Items(*narrow.cbbScreenSize), (QStringList{"800x600", "1024x768"}));

    // The link turns blue under the mouse and back when it leaves; a click does nothing.
    ui::TLinkLabel& link = *w.LabHomePath;
    EXPECT_EQ(link.text(), "重新设置Vorn目录");
    EXPECT_FALSE(link.Hot());
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&link, &enter);
    EXPECT_TRUE(link.Hot());
    EXPECT_TRUE(link.styleSheet().contains("#5AA0FF"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&link, &leave);
    EXPECT_FALSE(link.Hot());
}

TEST_F(SettingFormTest, ShowGameSettingLoadsAppliesAndWrites) {
    ui::TFrmSetting& w = *setting_;
    state::TSettingsState& s = app_->State().settings;
    s.g_boFullScreen = true;
    s.g_boWaitVBlank = false;
    s.g_boDo3D = true;
    s.g_nScreenWidth = 1280;
    s.g_nScreenHeight = 1024;  // not offered: "1024x768" is not either, so the first entry
    s.g_boNotClassicUI = 1;

    // Cancel leaves everything as it was.
    OnModal([&](QDialog& d) {
        EXPECT_EQ(&d, &w);
        EXPECT_EQ(w.pos(), QPoint(100 + (867 - 258) / 2, 100 + (461 - 169) / 2));
        EXPECT_FALSE(w.chkWindow->isChecked());
        EXPECT_FALSE(w.chkVBlank->isChecked());
        EXPECT_TRUE(w.chk3D->isChecked());
        EXPECT_EQ(w.cbbScreenSize->currentText(), "800x600");
        w.chkWindow->setChecked(true);
        QTest::mouseClick(w.btnCancel, Qt::LeftButton);
    });
    app_->ShowGameSetting();
    EXPECT_TRUE(s.g_boFullScreen);
    EXPECT_EQ(s.g_nScreenWidth, 1280);
    EXPECT_FALSE(QFile::exists(app_->SettingsPath()));

    OnModal([&](QDialog&) {
        EXPECT_FALSE(w.chkWindow->isChecked());  // loaded again
        w.chkWindow->setChecked(true);
        w.chkVBlank->setChecked(true);
        w.chk3D->setChecked(false);
        w.cbbScreenSize->setCurrentText("1920x1080");
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
    });
    app_->ShowGameSetting();
    EXPECT_FALSE(s.g_boFullScreen);
    EXPECT_TRUE(s.g_boWaitVBlank);
    EXPECT_FALSE(s.g_boDo3D);
    EXPECT_EQ(s.g_nScreenWidth, 1920);
    EXPECT_EQ(s.g_nScreenHeight, 1080);
    EXPECT_EQ(s.g_boNotClassicUI, 0);
    const launch::IniFile ini = launch::IniFile::Load(app_->SettingsPath());
    EXPECT_EQ(ini.Value("Client", "FullScreen"), QString("0"));
    EXPECT_EQ(ini.Value("Client", "WaitVBlank"), QString("1"));
}

TEST_F(SettingFormTest, GameDirectoryFormRemembersThePickedDirectory) {
    ASSERT_TRUE(QDir(tmp_.path()).mkpath("games/client"));
    const launch::RegistryStore registry(tmp_.file("registry.ini"));
    launch::TSelectPathForm model(registry, 12);
    state::TGameState game;
    game.g_sVornPath = tmp_.file("launcher/");
    ui::TFrmSelPath w(model, game, main_.get());
    EXPECT_EQ(w.windowTitle(), "游戏目录选择");
    EXPECT_TRUE(w.edPath->isReadOnly());
    EXPECT_EQ(w.btnBrowse->text(), "浏览...");
    EXPECT_EQ(w.btnOK->text(), "确定");
    EXPECT_EQ(w.btnCancel->text(), "取消");
    QStringList asked;
    w.ChooseDirectory = [&](const QString& start) {
        asked << start;
        return tmp_.file("games/client");
    };
    OnModal([&](QDialog&) {
        EXPECT_EQ(w.edPath->text(), tmp_.file("launcher/"));
        QTest::mouseClick(w.btnBrowse, Qt::LeftButton);
        EXPECT_EQ(w.edPath->text(), tmp_.file("games/client"));
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(w.ShowAt({10, 10}));
    EXPECT_EQ(asked, QStringList{tmp_.file("launcher/")});
    EXPECT_EQ(registry.ReadText(launch::kGameDirectoryKey, "Path12"), tmp_.file("games/client/"));

    // Cancelled, nothing more is written.
    w.ChooseDirectory = [&](const QString&) { return tmp_.file("launcher"); };
    OnModal([&](QDialog&) {
        QTest::mouseClick(w.btnBrowse, Qt::LeftButton);
        QTest::mouseClick(w.btnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(w.ShowAt({10, 10}));
    EXPECT_EQ(registry.ReadText(launch::kGameDirectoryKey, "Path12"), tmp_.file("games/client/"));
}

// Every dialog drawn as the player sees it: the skin's dark surface and a gold default button.
// With OSTRA_FORM_SHOTS set to a folder, the pictures are saved there to look at.
TEST_F(SettingFormTest, EveryDialogDrawsInTheSkinsColours) {
    const QString shots = qEnvironmentVariable("OSTRA_FORM_SHOTS");
    auto check = [&](QWidget& w, QPushButton* defaultButton) {
        SCOPED_TRACE(w.objectName().toStdString());
        w.ensurePolished();
        w.layout()->activate();
        const QImage shot = w.grab().toImage();
        if (!shots.isEmpty())
            shot.save(shots + u'/' + w.objectName() + ".png");
        ASSERT_EQ(shot.size(), w.size());
        EXPECT_EQ(QColor(shot.pixel(2, shot.height() - 2)), QColor(0x12, 0x1A, 0x2C));
        // Inside the button's padding, clear of its caption.
        const QColor face(
            shot.pixel(defaultButton->mapTo(&w, QPoint(4, defaultButton->height() / 2))));
        EXPECT_GT(face.red(), 180);
        EXPECT_GT(face.green(), 130);
        EXPECT_LT(face.blue(), 110);
    };
    check(*host_->FrmNewAccount, host_->FrmNewAccount->sbOK);
    check(*host_->FrmPhoneRegAccount, host_->FrmPhoneRegAccount->sbOK);
    check(*host_->FRMChangePWD, host_->FRMChangePWD->btnOK);
    check(*host_->frmGetBackPwd, host_->frmGetBackPwd->btnOK);
    check(*setting_, setting_->btnOK);
    launch::TSelectPathForm pathModel(launch::RegistryStore(tmp_.file("r.ini")), 1);
    state::TGameState game;
    ui::TFrmSelPath selPath(pathModel, game);
    check(selPath, selPath.btnOK);
    OnModal([&](QDialog& d) {
        auto& w = static_cast<ui::TFrmRealName&>(d);
        check(w, w.Button1);
    });
    app_->AccountForms().ShowRealNameForm();
}
