#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ostra::test {

TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/ostra-test-XXXXXX")) {}

QString TempDir::write(const QString& name, const QByteArray& bytes) const {
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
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
QString FixturePath(const QString& relative) {
    return QStringLiteral(OSTRA_FIXTURES_DIR "/") + relative;
}

}  // namespace ostra::test
