// Orders the two writers of the game client's environment file: a start writes the full object
// on the main thread, and the end of a client run refreshes the reduced one from the download
// worker. Once a start has written a file, a refresh leaves it alone: the client must read what
// the start wrote, with the player's token, however the two threads interleave.
#pragma once

#include <QSet>
#include <QString>

#include <mutex>

#include "appendix/config_record.h"
#include "launch/environment_file.h"
#include "state/launcher_state.h"

namespace ostra::launch {

class TEnvironmentWrites {
  public:
    // The full object for a start (WriteEnvironmentFile); the file then belongs to the start.
    bool WriteForStart(const state::TGameState& game, const TEnvironmentInputs& inputs,
                       QString* error = nullptr);

    enum class Refresh { Written, NoFile, KeptForStart, Failed };
    // Rewrites an existing file at `path` with the reduced object, unless a start wrote it.
    Refresh RefreshReduced(const QString& path, const appendix::TLauncherConfig& config,
                           QString* error = nullptr);

  private:
    std::mutex mutex_;
    QSet<QString> writtenForStart_;  // clean absolute paths
};

}  // namespace ostra::launch
