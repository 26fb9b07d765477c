/*
 * Keeps registry-style values in one INI file. The file is loaded anew on every read and write, so
 * each call sees what is on disk now.
 */
#include "launch/registry_store.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "launch/ini_file.h"

namespace ostra::launch {

// An empty path picks the default file in the generic configuration folder.
RegistryStore::RegistryStore(QString file) : file_(std::move(file)) {
    if (file_.isEmpty())
        file_ = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                QStringLiteral("/ostra/registry.ini");
}

QString RegistryStore::ReadText(const QString& key, const QString& valueName) const {
    // An absent value becomes an empty string before trimming.
    return IniFile::Load(file_).Value(key, valueName).value_or(QString()).trimmed();
}

bool RegistryStore::WriteText(const QString& key, const QString& valueName,
                              const QString& text) const {
    // Makes the folder first so the save has somewhere to write. Its own result is ignored, and
    // Save reports any failure.
    QDir().mkpath(QFileInfo(file_).absolutePath());
    // Loading before setting keeps every other section and line in the file.
    IniFile ini = IniFile::Load(file_);
    ini.SetValue(key, valueName, text);
    return ini.Save(file_);
}

}  // namespace ostra::launch
