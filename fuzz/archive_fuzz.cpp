// ZIP and RAR extraction into a scratch folder; nothing may land outside it.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <cstdlib>

#include "fuzz_support.h"
#include "update/rar_archive.h"
#include "update/zip_extract.h"

namespace {

bool Inside(const QString& path, const QString& dest) {
    return path == dest || path.startsWith(dest + u'/');
}

// Every file under the scratch folder that is not inside the destination is a breach, and so is
// a link inside it that points out of it.
void CheckNothingOutside(const QString& root, const QString& dest) {
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(u"/archive"))
            continue;
        if (!Inside(path, dest))
            std::abort();  // something left the destination
        const QFileInfo info(path);
        if (info.isSymLink() && !Inside(QDir::cleanPath(info.symLinkTarget()), dest))
            std::abort();  // a way out of it
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ostra::fuzz::EnsureApplication();
    ostra::fuzz::ClearScratch();
    const QString root = ostra::fuzz::ScratchFolder();
    const QString archive = ostra::fuzz::WriteScratch(
        "archive", QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString dest = root + "/dest";
    QDir().mkpath(dest);
    ostra::update::ListZipArchive(archive);
    ostra::update::UnZipArchive(archive, dest, {true}, {});
    ostra::update::TRAR rar;
    if (rar.OpenFile(archive))
        rar.Extract(dest + "/rar", true);
    CheckNothingOutside(root, dest);
    return 0;
}
