// What the fuzz targets share: a Qt application object for the code that wants one, and a
// private scratch folder for targets that read files.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

namespace ostra::fuzz {

// Creates the application object once per process, and points TMPDIR at a private folder of
// the process.
void EnsureApplication();
// A folder of this process's own, emptied between inputs by the targets that use it.
QString ScratchFolder();
// Writes `bytes` to `name` in the scratch folder and returns its path.
QString WriteScratch(const QString& name, const QByteArray& bytes);
void ClearScratch();

}  // namespace ostra::fuzz
