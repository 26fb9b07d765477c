#include "fakeclient/client_report.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include "launch/client_type.h"
#include "launch/environment_file.h"
#include "launch/launch_record.h"

namespace ostra::fakeclient {

QJsonObject BuildReport(const ClientRun& run, QString* error) {
    const QFileInfo exe(run.executablePath);
    const QString program = exe.fileName();
    const QString gameDirectory = exe.absolutePath() + u'/';
    // A client knows its own kind; here the name it was started under stands for that.
    const QString gameType = program == QLatin1String(launch::kUnityClientExe)
                                 ? QString::fromLatin1(launch::kUnityGameType)
                                 : QStringLiteral("vn");
    QJsonObject report{
        {"program", program},
        {"gameDirectory", gameDirectory},
        {"workingDirectory", run.workingDirectory},
        {"arguments", QJsonArray::fromStringList(run.arguments)},
        {"clientType", gameType},
    };
    auto fail = [&](const QString& message) {
        report.insert("error", message);
        *error = message;
        return report;
    };

    // The record is the last word of the command line: the game directory before it is not
    // quoted and may itself hold blanks, the Base64 text never does.
    if (run.arguments.isEmpty())
        return fail(QStringLiteral("no launch record on the command line"));
    QString reason;
    const std::optional<launch::TLaunchRecord> record =
        launch::DecodeLaunchRecord(run.arguments.last(), &reason);
    if (!record)
        return fail(QStringLiteral("cannot decode the launch record: ") + reason);
    report.insert("launchRecordLength", run.arguments.last().size());
    report.insert("launchRecord", launch::LaunchRecordToJson(*record));

    const QString envPath = launch::EnvironmentFilePath({gameDirectory, gameType});
    report.insert("environmentFile", envPath);
    const std::optional<launch::TEnvironmentContent> env =
        launch::ReadEnvironmentFile(envPath, &reason);
    if (!env)
        return fail(QStringLiteral("cannot decode the environment file: ") + reason);
    report.insert("environmentText", env->text);
    report.insert("environment", env->object);
    return report;
}

QString ReportPath(const QString& workingDirectory) {
    const QString fromEnvironment = qEnvironmentVariable("OSTRA_FAKECLIENT_REPORT");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(workingDirectory).filePath(QStringLiteral("fakeclient-report.json"));
}

}  // namespace ostra::fakeclient
