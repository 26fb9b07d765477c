// Helpers shared by the tests: temporary folders, files, and where the built programs are.
#pragma once

#include <QByteArray>
#include <QList>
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

// For its lifetime, the temporary, configuration and cache folders of the process ($TMPDIR,
// $XDG_CONFIG_HOME, $XDG_CACHE_HOME) are "tmp", "config" and "cache" under `root`, so every test
// has its own settings and caches; the old values come back at the end.
class UserFolders {
  public:
    explicit UserFolders(const QString& root);
    ~UserFolders();
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;

  private:
    QList<std::pair<const char*, QByteArray>> saved_;
};

QByteArray ReadFile(const QString& path);
// A program built by this project (ostra-pack, ostra-launcher, ...).
QString ProgramPath(const QString& name);
// A file of the project's source tree.
QString SourcePath(const QString& relative);
// The shared fixtures (made by outside tools) lie beside the checkout, not in it: a clone on its
// own has none. Looked up each time a test asks ($OSTRA_FIXTURES, then ../shared/fixtures beside
// the checkout or beside the folder holding a work tree of it), so they count from the moment
// they appear. FixtureDir is empty where the folder is missing.
QString FixtureDir(const QString& folder);
QString FixturePath(const QString& relative);

}  // namespace ostra::test

// Skips the running test, naming the folder, when a shared fixture folder is missing.
#define OSTRA_NEED_FIXTURES(folder)                                                          \
    do {                                                                                     \
        if (::ostra::test::FixtureDir(QStringLiteral(folder)).isEmpty())                     \
            GTEST_SKIP() << "shared fixtures missing: no folder " << (folder)                \
                         << " in $OSTRA_FIXTURES or ../shared/fixtures beside the checkout"; \
    } while (false)

namespace ostra::test {}  // namespace ostra::test
