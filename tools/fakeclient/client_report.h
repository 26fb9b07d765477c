// What the stand-in game client found: the launch record from its command line and the
// environment file from where its kind of client looks for it, as one JSON report.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace ostra::fakeclient {

struct ClientRun {
    QString executablePath;  // as started: the name tells which kind of client this is
    QStringList arguments;   // without the program
    QString workingDirectory;
};

// The report; `error` is set (and also recorded in the report) when the record or the
// environment file cannot be decoded.
QJsonObject BuildReport(const ClientRun& run, QString* error);

// OSTRA_FAKECLIENT_REPORT when set, else "fakeclient-report.json" in the working directory.
QString ReportPath(const QString& workingDirectory);

}  // namespace ostra::fakeclient
