// Version files: the published text, the copy stored beside the client (written and read back)
// and the comparison of the two versions.
#include <cstdlib>

#include "fuzz_support.h"
#include "scripted_http.h"
#include "update/client_version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ostra::fuzz::EnsureApplication();
    using namespace ostra::update;
    const QList<QByteArray> parts = ostra::fuzz::SplitBodies(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), 2);
    const QByteArray& stored = parts.first();
    const QByteArray& published = parts.last();

    const QString path = ostra::fuzz::ScratchFolder() + QStringLiteral("/version.txt");
    QString local;
    if (WriteVersionFile(path, stored))
        local = VersionOfFile(path).value_or(QString());
    const std::optional<QString> remote = VersionOfText(published);
    if (remote) {
        CheckVersionNeedUpate(local, *remote);
        // A version never needs an update against itself, unless it is empty.
        if (!remote->isEmpty() && CheckVersionNeedUpate(*remote, *remote))
            std::abort();
    }
    return 0;
}
