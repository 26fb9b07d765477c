#include "fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace ostra::fuzz {

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    // Temporary files the code under test makes (update tools, album pictures) go to a private
    // folder that is removed when the fuzzer ends, not to the user's.
    static QTemporaryDir temporary;
    static const bool set = qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    (void)set;
}

QString ScratchFolder() {
    static QTemporaryDir dir;
    return dir.path();
}

QString WriteScratch(const QString& name, const QByteArray& bytes) {
    const QString path = ScratchFolder() + u'/' + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

void ClearScratch() {
    QDir dir(ScratchFolder());
    dir.removeRecursively();
    QDir().mkpath(ScratchFolder());
}

}  // namespace ostra::fuzz
