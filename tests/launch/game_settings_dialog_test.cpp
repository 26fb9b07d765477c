// The game settings dialog's model: the screen sizes made from the display's modes, what the
// dialog loads, what OK applies and writes, what Cancel leaves, and where it is placed.
#include <gtest/gtest.h>

#include "launch/game_settings_dialog.h"
#include "launch/ini_file.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"

using namespace ostra;
using launch::TGameSettingsDialog;

// Modes whose width is not above 640 are dropped, duplicates are dropped, and the rest are ordered
// by width and then height (1280x720 before 1280x1024). When nothing is left, the two fallback
// sizes are offered.
TEST(GameSettingsDialog, ScreenSizesFromTheDisplayModes) {
    const QStringList fallback{"800x600", "1024x768"};
    struct Row {
        QList<QSize> modes;
        QStringList items;
    } rows[] = {
        {{}, fallback},
        // 640 itself is not above 640.
        {{{640, 480}, {320, 200}, {640, 1024}}, fallback},
        {{{1920, 1080},
          {800, 600},
          {1280, 1024},
          {800, 600},
          {1280, 720},
          {641, 400},
          {640, 480},
          {1920, 1080}},
         {"641x400", "800x600", "1280x720", "1280x1024", "1920x1080"}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(launch::ScreenSizeItems(row.modes), row.items);
        // FillScreenSizes must give the dialog the same list that ScreenSizeItems returns.
        TGameSettingsDialog dialog;
        dialog.FillScreenSizes(row.modes);
        EXPECT_EQ(dialog.cbbScreenSizeItems, row.items);
    }
}

// The saved size is selected when it is in the list; otherwise "1024x768" is selected when
// present, else index 0. An empty list leaves no selection (-1).
TEST(GameSettingsDialog, LoadSelectsTheScreenSizeOrAFallback) {
    struct Row {
        QStringList items;
        int width, height;
        int selected;
    } rows[] = {
        {{"800x600", "1024x768", "1280x720"}, 1280, 720, 2},
        // A size the display does not offer selects "1024x768", else the first entry.
        {{"800x600", "1024x768", "1280x720"}, 1280, 1024, 1},
        {{"1280x720", "1920x1080"}, 1280, 1024, 0},
        {{}, 1024, 768, -1},
    };
    for (const Row& row : rows) {
        TGameSettingsDialog dialog;
        dialog.cbbScreenSizeItems = row.items;
        state::TSettingsState s;
        s.g_nScreenWidth = row.width;
        s.g_nScreenHeight = row.height;
        dialog.Load(s);
        EXPECT_EQ(dialog.cbbScreenSizeItemIndex, row.selected) << row.width << "x" << row.height;
    }
    TGameSettingsDialog dialog;
    state::TSettingsState s;
    s.g_boFullScreen = true;
    s.g_boWaitVBlank = false;
    s.g_boDo3D = false;
    dialog.chkMainIChecked = false;  // not loaded
    dialog.Load(s);
    // The Window box is the inverse of full screen, so g_boFullScreen true loads as unchecked.
    // VBlank and 3D are copied as they are.
    EXPECT_FALSE(dialog.chkWindowChecked);
    EXPECT_FALSE(dialog.chkVBlankChecked);
    EXPECT_FALSE(dialog.chk3DChecked);
    // Load does not touch chkMainIChecked, so the false set before Load stays false.
    EXPECT_FALSE(dialog.chkMainIChecked);
}

TEST(GameSettingsDialog, ApplyPutsTheControlsIntoTheSettings) {
    TGameSettingsDialog dialog;
    dialog.cbbScreenSizeItems = {"800x600", "1366x768"};
    dialog.cbbScreenSizeItemIndex = 1;
    dialog.chkWindowChecked = true;
    dialog.chkVBlankChecked = false;
    dialog.chk3DChecked = false;
    state::TSettingsState s;
    s.g_boNotClassicUI = 1;
    dialog.Apply(s);
    EXPECT_EQ(s.g_boNotClassicUI, 0);
    EXPECT_FALSE(s.g_boFullScreen);
    EXPECT_FALSE(s.g_boWaitVBlank);
    EXPECT_FALSE(s.g_boDo3D);
    // The width and height are parsed from the selected "1366x768" entry.
    EXPECT_EQ(s.g_nScreenWidth, 1366);
    EXPECT_EQ(s.g_nScreenHeight, 768);

    // No entry chosen: the screen size stays.
    dialog.cbbScreenSizeItemIndex = -1;
    dialog.chkMainIChecked = false;
    dialog.Apply(s);
    EXPECT_EQ(s.g_boNotClassicUI, 1);
    EXPECT_EQ(s.g_nScreenWidth, 1366);
}

TEST(GameSettingsDialog, CentredOverTheMainWindow) {
    // The x position is 100 + (867 - 258) / 2 = 404, and the y position is 100 + (461 - 169) / 2 =
    // 246.
    EXPECT_EQ(launch::CentredOver({100, 100, 867, 461}, {258, 169}), QPoint(404, 246));
    // Halves truncate towards zero: (100 - 259) / 2 is -79, not -80.
    EXPECT_EQ(launch::CentredOver({0, 0, 100, 100}, {259, 171}), QPoint(-79, -35));
}

// The player's saved size is 800x600, and the dialog offers three sizes. onShowSetting plays the
// player: it changes the controls and returns true for OK or false for Cancel.
class ShowGameSettingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        state_.settings.g_nScreenWidth = 800;
        state_.settings.g_nScreenHeight = 600;
        state_.login.g_sLoginAccount = "player";
        dialog_.FillScreenSizes({{800, 600}, {1024, 768}, {1600, 900}});
    }
    bool Show() { return launch::ShowGameSetting(dialog_, state_, view_, path_); }

    test::TempDir dir_;
    // path_ is built from dir_, which is declared above it and so already exists.
    QString path_ = dir_.file("title.ini");
    state::TLauncherState state_;
    TGameSettingsDialog dialog_;
    test::RecordingView view_;
};

TEST_F(ShowGameSettingTest, OkAppliesAndWritesTheSettingsFile) {
    view_.onShowSetting = [this] {
        // What the dialog showed, then the player's choices.
        EXPECT_EQ(dialog_.SelectedScreenSize(), "800x600");
        EXPECT_TRUE(dialog_.chkWindowChecked);
        dialog_.chkWindowChecked = false;
        dialog_.cbbScreenSizeItemIndex = 2;
        return true;
    };
    EXPECT_TRUE(Show());
    // This is the same point as the first CentredOver case, and the dialog is shown exactly once.
    ASSERT_EQ(view_.settingShownAt, QList<QPoint>{QPoint(404, 246)});
    EXPECT_TRUE(state_.settings.g_boFullScreen);
    EXPECT_EQ(state_.settings.g_nScreenWidth, 1600);
    EXPECT_EQ(state_.settings.g_nScreenHeight, 900);
    const launch::IniFile ini = launch::IniFile::Load(path_);
    EXPECT_EQ(ini.Value("Client", "FullScreen"), QString("1"));
    // The settings file also records the login account, which the dialog itself never showed.
    EXPECT_EQ(ini.Value("Client", "Account"), QString("player"));
}

TEST_F(ShowGameSettingTest, CancelOrNoDialogChangesNothing) {
    view_.onShowSetting = [this] {
        dialog_.chkWindowChecked = false;
        dialog_.cbbScreenSizeItemIndex = 2;
        return false;
    };
    EXPECT_FALSE(Show());
    EXPECT_EQ(view_.settingShownAt.size(), 1);
    EXPECT_FALSE(state_.settings.g_boFullScreen);
    EXPECT_EQ(state_.settings.g_nScreenWidth, 800);
    EXPECT_FALSE(QFile::exists(path_));

    // With an empty dialog size, ShowGameSetting returns false without showing anything, so the
    // count stays at 1.
    view_.settingDialog = QSize();
    EXPECT_FALSE(Show());
    EXPECT_EQ(view_.settingShownAt.size(), 1);
}
