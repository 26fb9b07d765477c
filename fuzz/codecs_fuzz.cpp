// The passphrase codec's decryption in its byte and Base64 string forms, and XXTEA decryption.
#include "appendix/passphrase_codec.h"
#include "appendix/xxtea_codec.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ostra::fuzz::EnsureApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    using namespace ostra::appendix;
    DecryptBytesWithPass(bytes, LongPassphrase());
    DecryptStringWithPass(QString::fromLatin1(bytes), LongPassphrase());
    XxteaDecrypt(bytes, LauncherXxteaKey());
    // The first bytes as a key of their own.
    XxteaDecrypt(bytes.mid(8), bytes.left(8));
    return 0;
}
