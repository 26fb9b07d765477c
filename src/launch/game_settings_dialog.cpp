/*
 * Builds the screen-size list from the display's modes and moves the dialog's control state to and
 * from the display settings. It also runs the modal flow: Load, show through the view, Apply on
 * OK, then write the settings file. The list must be filled before Load, because Load selects an
 * index into it.
 */
#include "launch/game_settings_dialog.h"

#include <algorithm>

#include "launch/settings_file.h"
#include "platform/trace.h"

namespace ostra::launch {

namespace {

constexpr int kNarrowestMode = 640;
const QString kDefaultScreenSize = QStringLiteral("1024x768");

QString SizeText(int width, int height) {
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

}  // namespace

QStringList ScreenSizeItems(const QList<QSize>& modes) {
    QList<QSize> kept;
    // Widths of 640 or less are dropped, and a repeated mode keeps its first occurrence only.
    // Example: {1280x720, 640x480, 1280x720, 800x600} keeps 1280x720 and 800x600.
    for (const QSize& mode : modes)
        if (mode.width() > kNarrowestMode && !kept.contains(mode))
            kept << mode;
    if (kept.isEmpty())
        return {QStringLiteral("800x600"), kDefaultScreenSize};
    // Ascending by width, then by height among equal widths, giving "800x600", "1280x720" for the
    // example above.
    std::sort(kept.begin(), kept.end(), [](const QSize& a, const QSize& b) {
        return a.width() != b.width() ? a.width() < b.width() : a.height() < b.height();
    });
    QStringList items;
    for (const QSize& size : kept) items << SizeText(size.width(), size.height());
    return items;
}

void TGameSettingsDialog::FillScreenSizes(const QList<QSize>& displayModes) {
    cbbScreenSizeItems = ScreenSizeItems(displayModes);
    // The old index may not fit the new list, so nothing is selected until Load.
    cbbScreenSizeItemIndex = -1;
}

void TGameSettingsDialog::Load(const state::TSettingsState& settings) {
    chkWindowChecked = !settings.g_boFullScreen;
    chkVBlankChecked = settings.g_boWaitVBlank;
    chk3DChecked = settings.g_boDo3D;
    // Example: 1280 by 720 looks up "1280x720". The index stays -1 only when the list is empty.
    int index =
        cbbScreenSizeItems.indexOf(SizeText(settings.g_nScreenWidth, settings.g_nScreenHeight));
    if (index < 0)
        index = cbbScreenSizeItems.indexOf(kDefaultScreenSize);
    if (index < 0 && !cbbScreenSizeItems.isEmpty())
        index = 0;
    cbbScreenSizeItemIndex = index;
}

QString TGameSettingsDialog::SelectedScreenSize() const {
    // An index of -1 or one past the end yields an empty string.
    return cbbScreenSizeItems.value(cbbScreenSizeItemIndex);
}

void TGameSettingsDialog::Apply(state::TSettingsState& settings) const {
    // Inverted: a checked box stores 0.
    settings.g_boNotClassicUI = chkMainIChecked ? 0 : 1;
    settings.g_boFullScreen = !chkWindowChecked;
    settings.g_boWaitVBlank = chkVBlankChecked;
    settings.g_boDo3D = chk3DChecked;
    // A size that is not two numbers (no entry chosen) keeps the screen size as it was.
    const QStringList parts = SelectedScreenSize().split(u'x');
    bool widthOk = false, heightOk = false;
    // An empty selection splits into one empty part, so both conversions fail and the size is left
    // alone.
    const int width = parts.value(0).toInt(&widthOk);
    const int height = parts.value(1).toInt(&heightOk);
    if (widthOk && heightOk) {
        settings.g_nScreenWidth = width;
        settings.g_nScreenHeight = height;
    }
}

QPoint CentredOver(const QRect& main, const QSize& dialog) {
    // Example: main window at (100,50) sized 800x600 and dialog 300x200 give (350,250).
    return {main.left() + (main.width() - dialog.width()) / 2,
            main.top() + (main.height() - dialog.height()) / 2};
}

bool ShowGameSetting(TGameSettingsDialog& dialog, state::TLauncherState& state,
                     view::ILauncherView& view, const QString& settingsPath,
                     QString* writeError) {
    const QSize size = view.GameSettingDialogSize();
    // An empty size means no dialog can be shown, so the state is not touched.
    if (size.isEmpty())
        return false;
    dialog.Load(state.settings);
    if (!view.ShowGameSettingDialog(CentredOver(view.MainWindowGeometry(), size)))
        return false;
    dialog.Apply(state.settings);
    QString error;
    // A failed write is traced and handed back, but the applied settings stay in the state and the
    // result is still true.
    if (!WriteSettingsFile(settingsPath, state, &error))
        platform::Trace(QStringLiteral("settings file not written: ") + error);
    if (writeError)
        *writeError = error;
    return true;
}

}  // namespace ostra::launch
