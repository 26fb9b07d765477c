// The game directory form's model: it shows the game directory in use and remembers another
// directory the player picks as the channel's game directory, the value the next start reads
// when the launcher does not stand inside a client.
#pragma once

#include <QString>

#include "launch/registry_store.h"
#include "state/launcher_state.h"

namespace ostra::launch {

class TSelectPathForm {
  public:
    TSelectPathForm(RegistryStore registry, qint32 channel)
        : registry_(std::move(registry)), channel_(channel) {}

    QString edPath;

    void Load(const state::TGameState& game) { edPath = game.g_sVornPath; }
    // OK: an existing directory is remembered with a trailing separator. False when the text
    // names no directory or the store refused it.
    bool Accept();

  private:
    RegistryStore registry_;
    qint32 channel_;
};

}  // namespace ostra::launch
