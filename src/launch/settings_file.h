// The player's local settings: the settings file (INI) in the user's configuration folder and the
// server-list cache in the user's cache folder, both named after the launcher's title and kept
// across logouts; the catalogue's display defaults; and the main window's resolution list.
#pragma once

#include <QString>
#include <QStringList>

#include "catalogue/server_info.h"
#include "state/launcher_state.h"

namespace ostra::launch {

// "<configuration folder><title>.ini" and "<cache folder><title>.txt". A separator in the title
// cannot lead the file elsewhere: it is replaced.
QString SettingsFilePath(const QString& title);
QString ServerListCachePath(const QString& title);
// Where earlier launchers kept both files: the private temporary folder, emptied at logout.
QString OldSettingsFilePath(const QString& title);
QString OldServerListCachePath(const QString& title);
// Moves files left at the old place to the lasting one (once: the new file wins from then on).
// Traces what could not be moved.
void AdoptOldSettingsFiles(const QString& title);

// The file overrides what it holds; a missing file or key leaves the default of its key.
void ReadSettingsFile(const QString& path, state::TLauncherState& state);
// Writes the five keys of section "Client"; other sections stay as they were.
bool WriteSettingsFile(const QString& path, const state::TLauncherState& state,
                       QString* error = nullptr);

void ApplyCatalogueDefaults(const catalogue::TServerInfo& serverInfo,
                            state::TSettingsState& settings);

// The main window's resolution list, index 8 ("1024x768") being the default.
const QStringList& ResolutionList();
inline constexpr int kDefaultResolutionIndex = 8;
// Width and height from g_sResolution: digits up to the first non-digit are the width, the
// digits after it the height; 1024 and 768 stand in for numbers that are not there.
void ParseResolution(state::TSettingsState& settings);

// The cache holds the last server list that loaded, enciphered under the long passphrase.
void LoadServerListCache(const QString& path, state::TSettingsState& settings);
bool SaveServerListCache(const QString& path, const state::TSettingsState& settings,
                         QString* error = nullptr);

}  // namespace ostra::launch
