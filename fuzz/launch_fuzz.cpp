// What the game client reads: the launch record from its command line (the Base64 text and the
// plain bytes) and the environment file, from bytes and from disk.
#include "fuzz_support.h"
#include "launch/environment_file.h"
#include "launch/launch_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ostra::fuzz::EnsureApplication();
    using namespace ostra::launch;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    DecodeLaunchRecord(QString::fromLatin1(bytes), &error);
    if (auto record = DecodeLaunchRecordBytes(bytes))
        LaunchRecordToJson(*record);
    DecodeEnvironmentBytes(bytes, &error);
    ReadEnvironmentFile(ostra::fuzz::WriteScratch(QStringLiteral("env.json"), bytes), &error);
    return 0;
}
