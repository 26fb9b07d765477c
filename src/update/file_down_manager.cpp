/*
 * Keeps the download register in a hash keyed by the upper-cased name, so AddFile and FindFile
 * agree on a name in any letter case.
 */
#include "update/file_down_manager.h"

namespace ostra::update {

bool TFileDownManager::AddFile(const QString& fileName, const QString& url,
                               catalogue::TupDownKind kind, bool zip, bool miniServer,
                               const QString& path) {
    const QString key = fileName.toUpper();
    if (FFiles.contains(key))
        return false;
    FFiles.insert(key, TFileItem{key, ftNormal, url, path, zip, miniServer, kind});
    return true;
}

const TFileItem* TFileDownManager::FindFile(const QString& fileName) const {
    const auto it = FFiles.constFind(fileName.toUpper());
    // The pointer is valid only until the hash is next changed.
    return it == FFiles.constEnd() ? nullptr : &*it;
}

}  // namespace ostra::update
