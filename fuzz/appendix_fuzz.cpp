// The executable appendix and configuration record of a launcher file, and its skin data.
#include "appendix/exe_appendix.h"
#include "appendix/skin_data.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ostra::fuzz::EnsureApplication();
    const QString path = ostra::fuzz::WriteScratch(
        "launcher", QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    ostra::appendix::ExeAppendix file(path);
    file.FindAppendixEnd();
    if (auto record = file.ReadConfigRecord())
        if (auto skin = file.ReadSkinData(*record))
            ostra::appendix::DecodeSkinData(*skin);
    file.ReadKitBlock(ostra::appendix::KitBitness::Kit32);
    file.ReadKitBlock(ostra::appendix::KitBitness::Kit64);
    return 0;
}
