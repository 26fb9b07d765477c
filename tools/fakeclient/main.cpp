// ostra-fakeclient: a stand-in for the game client. Installed under a client's executable name
// in a game directory, it decodes the launch record from its command line and the environment
// file from its place, writes what it found as JSON and exits: 0 when both decoded, 1 when not.
// The report also lists the descriptors it was started with, read before Qt opens any.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "fakeclient/client_report.h"
#include "platform/atomic_file.h"

using namespace ostra;

namespace {

// The open descriptors, without the one that reads the list.
QJsonArray OpenDescriptors() {
    QJsonArray numbers;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return numbers;
    QList<int> found;
    while (const dirent* entry = ::readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] != '.' && fd != ::dirfd(dir))
            found << fd;
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    for (int fd : found) numbers << fd;
    return numbers;
}

}  // namespace

int main(int argc, char** argv) {
    const QJsonArray inherited = OpenDescriptors();
    QCoreApplication app(argc, argv);
    const QString workingDirectory = QDir::currentPath();

    // The path it was started under, not the resolved one: as a link named "Game.exe" in a
    // game directory, its name and folder are the link's.
    QString executable = argc > 0 ? QFile::decodeName(argv[0]) : QString();
    if (!executable.contains(u'/'))
        executable = QCoreApplication::applicationFilePath();

    fakeclient::ClientRun run{QDir(workingDirectory).absoluteFilePath(executable),
                              app.arguments().mid(1), workingDirectory};
    QString error;
    QJsonObject report = fakeclient::BuildReport(run, &error);
    report.insert("descriptors", inherited);

    const QString reportPath = fakeclient::ReportPath(workingDirectory);
    QString writeError;
    if (!platform::WriteFileAtomically(
            reportPath, QJsonDocument(report).toJson(QJsonDocument::Indented), &writeError)) {
        std::fprintf(stderr, "ostra-fakeclient: %s\n", qPrintable(writeError));
        return 1;
    }
    if (!error.isEmpty()) {
        std::fprintf(stderr, "ostra-fakeclient: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
