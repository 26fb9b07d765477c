// Helpers shared by the tests: temporary folders, files, and where the built programs are.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace ostra::test {

// A fresh folder removed at the end of the test.
class TempDir {
  public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const;

  private:
    QTemporaryDir dir_;
};

QByteArray ReadFile(const QString& path);
// A program built by this project (ostra-pack, ostra-launcher, ...).
QString ProgramPath(const QString& name);
// A file of the project's source tree, and one of the shared fixtures.
QString SourcePath(const QString& relative);
QString FixturePath(const QString& relative);

}  // namespace ostra::test
