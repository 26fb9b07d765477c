/*
 * Implements the test helpers: a temporary folder, an override of the process's tmp, config and
 * cache folders, and path lookups for built programs, sources and shared fixtures. Program and
 * source paths are joined onto OSTRA_BIN_DIR and OSTRA_SOURCE_DIR, which are string literals from
 * the build. Fixture roots are probed again on each call and never cached.
 */
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ostra::test {

// QTemporaryDir replaces the XXXXXX tail with random characters, so tests that run at the same
// time get different folders.
TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/ostra-test-XXXXXX")) {}

QString TempDir::write(const QString& name, const QByteArray& bytes) const {
    const QString path = file(name);
    // Creates the subfolders in name first; for example, "block/sda/device/vpd_pg80" creates
    // block/sda/device.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Open and write results are not checked; the path is returned either way.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

UserFolders::UserFolders(const QString& root) {
    const std::pair<const char*, QString> folders[] = {{"TMPDIR", root + "/tmp"},
                                                       {"XDG_CONFIG_HOME", root + "/config"},
                                                       {"XDG_CACHE_HOME", root + "/cache"}};
    for (const auto& [name, folder] : folders) {
        // The old value is saved before it is replaced; an unset variable is saved as an empty
        // array.
        saved_.append({name, qgetenv(name)});
        QDir().mkpath(folder);
        qputenv(name, QFile::encodeName(folder));
    }
}

UserFolders::~UserFolders() {
    for (const auto& [name, value] : saved_) qputenv(name, value);
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString ProgramPath(const QString& name) {
    return QStringLiteral(OSTRA_BIN_DIR "/") + name;
}
QString SourcePath(const QString& relative) {
    return QStringLiteral(OSTRA_SOURCE_DIR "/") + relative;
}
namespace {
QString FixtureRoot(const QString& folder) {
    QStringList roots;
    if (const QString env = qEnvironmentVariable("OSTRA_FIXTURES"); !env.isEmpty())
        roots << env;
    roots << QStringLiteral(OSTRA_SOURCE_DIR "/../shared/fixtures")
          << QStringLiteral(OSTRA_SOURCE_DIR "/../../shared/fixtures");
    for (const QString& root : roots)
        if (QFileInfo(root + u'/' + folder).isDir())
            return QDir::cleanPath(root);
    return {};
}
}  // namespace

QString FixtureDir(const QString& folder) {
    const QString root = FixtureRoot(folder);
    return root.isEmpty() ? QString() : root + u'/' + folder;
}
QString FixturePath(const QString& relative) {
    // The first path segment chooses the root; for example, "pack/a.bin" looks for a pack folder.
    const QString folder = relative.section(u'/', 0, 0);
    QString root = FixtureRoot(folder);
    // Unlike FixtureDir, this falls back to the first default root, so a missing fixture still
    // gives a full path.
    if (root.isEmpty())
        root = QStringLiteral(OSTRA_SOURCE_DIR "/../shared/fixtures");
    return root + u'/' + relative;
}

}  // namespace ostra::test
