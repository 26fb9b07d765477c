// The security kit: a system repair tool in a 32-bit and a 64-bit edition. Both may travel in
// the launcher's appendix as ZIP archives, and a newer one may be published next to the client
// packages. The kit run of the download manager fetches a newer kit when there is one, and
// otherwise unpacks the kit of the appendix and starts it (through the Windows runner here).
#pragma once

#include <QString>

#include <optional>

namespace ostra::update {

struct KitNames {
    QString versionFile;  // "mod_360version_64.txt"
    QString archive;      // "360compkill_64.zip"
    QString folder;       // "360compkill_64"
};
KitNames KitNamesFor(bool is64);

inline constexpr char kKitProgram[] = "SuperKillller.exe";
inline constexpr char kKitArguments[] = "/autoapp /strict";

// The kit's edition follows the system: 64-bit on a 64-bit system.
bool Is64BitWindows();

// Writes the kit of that edition from the appendix of `exePath` to `homePath` + its archive
// name. False when the appendix holds none of that edition (the other is no fallback) or the
// file cannot be written.
bool Put360File(const QString& exePath, const QString& homePath, bool is64);

// How starting the kit went, for the player.
struct KitStartReport {
    int started = 0;
    bool needsRunner = false;    // a Windows kit, and no runner is set up
    std::optional<int> failure;  // the system's error code of the last failed start
};

// Every "SuperKillller.exe" (any letter case) below `folder`, sub-folders first, started with
// the kit's arguments in its folder; after a start, or a failed one, the rest of that folder's
// listing is skipped, not the folders above.
void SearchAndStartKit(const QString& folder, const QString& runner, KitStartReport& report);
void FindAndStart360(const QString& homePath, bool is64, const QString& runner,
                     KitStartReport& report);

}  // namespace ostra::update
