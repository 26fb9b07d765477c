// Mod lists (plain and substituted) and server lists (plain and enciphered).
#include "catalogue/server_info.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ostra::fuzz::EnsureApplication();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    ostra::catalogue::TServerInfo info;
    // The game type is fixed, so only the input text varies.
    QString gameType = "vn";
    info.LoadModInfoFromJSONString(text, gameType);
    // The same text is read twice as a server list, once as it stands and once through the
    // decipher step, so both paths see every input.
    for (bool enciphered : {false, true})
        info.LoadServerListFromJSONString(ostra::catalogue::DecipherServerListText(text, enciphered));
    return 0;
}
