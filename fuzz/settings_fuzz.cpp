// The local settings file and the server-list cache beside it.
#include "fuzz_support.h"
#include "launch/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ostra::fuzz::EnsureApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ostra::state::TLauncherState state;
    ostra::launch::ReadSettingsFile(ostra::fuzz::WriteScratch("settings.ini", bytes), state);
    ostra::launch::LoadServerListCache(ostra::fuzz::WriteScratch("cache.txt", bytes), state.settings);
    ostra::launch::WriteSettingsFile(ostra::fuzz::ScratchFolder() + "/settings.ini", state);
    return 0;
}
