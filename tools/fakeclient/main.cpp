// ostra-fakeclient: a stand-in for the game client. Installed under a client's executable name
// in a game directory, it decodes the launch record from its command line and the environment
// file from its place, writes what it found as JSON and exits: 0 when both decoded, 1 when not.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <cstdio>

#include "fakeclient/client_report.h"
#include "platform/atomic_file.h"

using namespace ostra;

int main(int argc, char** argv) {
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
    const QJsonObject report = fakeclient::BuildReport(run, &error);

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
