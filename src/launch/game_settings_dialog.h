// The game settings dialog's model: its screen-size list made once from the display's modes,
// its check boxes loaded from the display settings, and what OK puts back and writes to the
// settings file. The window binds to it; the controller runs it through the view.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "view/launcher_view.h"
#include "state/launcher_state.h"

namespace ostra::launch {

// The screen sizes the dialog offers: "%dx%d" of every mode wider than 640, each size once, by
// width and then height; "800x600" and "1024x768" when no mode qualifies.
QStringList ScreenSizeItems(const QList<QSize>& modes);

class TGameSettingsDialog {
  public:
    TGameSettingsDialog() { FillScreenSizes({}); }

    // The controls. "经典界面" is checked and cannot be unchecked; nothing loads it.
    bool chkMainIChecked = true;
    bool chkWindowChecked = false;
    bool chkVBlankChecked = true;
    bool chk3DChecked = true;
    QStringList cbbScreenSizeItems;
    int cbbScreenSizeItemIndex = -1;

    // Made once, when the dialog is created.
    void FillScreenSizes(const QList<QSize>& displayModes);
    // The window's state from the display settings; the game's screen size is selected when
    // the list has it, else "1024x768", else the first entry.
    void Load(const state::TSettingsState& settings);
    // OK: the controls into the display settings.
    void Apply(state::TSettingsState& settings) const;
    QString SelectedScreenSize() const;
};

// The dialog's top-left corner centred over the main window (halves truncated towards zero).
QPoint CentredOver(const QRect& main, const QSize& dialog);

// The settings operation: centre the dialog over the main window, load it, show it modally and,
// when it closes with OK, apply it and write the settings file. True when it closed with OK;
// `writeError` then says why the file could not be written (empty when it was).
bool ShowGameSetting(TGameSettingsDialog& dialog, state::TLauncherState& state,
                     view::ILauncherView& view, const QString& settingsPath,
                     QString* writeError = nullptr);

}  // namespace ostra::launch
