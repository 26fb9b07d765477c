// The version resource of PE files and the version note of ELF files.
#include "fuzz_support.h"
#include "platform/file_version.h"
#include "platform/version_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ostra::fuzz::EnsureApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ostra::platform::ReadFileDescriptionAndVersion(ostra::fuzz::WriteScratch("program.exe", bytes));
    ostra::platform::ParseVersionResource(bytes);
    return 0;
}
