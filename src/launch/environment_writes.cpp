/*
 * Serializes the two writers of the environment file behind one mutex and remembers, by absolute
 * path, each file a start has written. A later reduced refresh of such a path is then skipped
 * instead of replacing the start's full object.
 */
#include "launch/environment_writes.h"

#include <QFile>
#include <QFileInfo>

namespace ostra::launch {
namespace {
// Both methods key by absolute path, so a relative and an absolute spelling of one file match.
QString Key(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}
}  // namespace

bool TEnvironmentWrites::WriteForStart(const state::TGameState& game,
                                       const TEnvironmentInputs& inputs, QString* error) {
    const std::lock_guard lock(mutex_);
    if (!WriteEnvironmentFile(game, inputs, error))
        return false;
    // Recorded only after a successful write, so a failed start leaves the path open to refreshes.
    writtenForStart_.insert(Key(EnvironmentFilePath(game)));
    return true;
}

TEnvironmentWrites::Refresh TEnvironmentWrites::RefreshReduced(
    const QString& path, const appendix::TLauncherConfig& config, QString* error) {
    // Held across the write, so a start waits for a refresh in progress and then replaces it.
    const std::lock_guard lock(mutex_);
    // Tested before existence, so a start-owned path reports KeptForStart even if the file has
    // since gone.
    if (writtenForStart_.contains(Key(path)))
        return Refresh::KeptForStart;
    if (!QFile::exists(path))
        return Refresh::NoFile;
    return WriteEncryptedJson(path, ReducedEnvironmentJsonText(config), error) ? Refresh::Written
                                                                               : Refresh::Failed;
}

}  // namespace ostra::launch
