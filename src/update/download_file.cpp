#include "update/download_file.h"

#include <QUrl>

#include <stdexcept>

#include "launch/client_type.h"
#include "platform/http_download.h"
#include "platform/trace.h"
#include "update/exe_name_repair.h"
#include "update/zip_extract.h"

namespace ostra::update {

void TDownLoadFile::DownLoad() {
    for (;;) {
        if (FStop)
            return;
        if (!FDownFinish) {
            if (FDownLoadCount >= 2 || FStop)
                return;
            FDownLoadStep = dDownLoad;
            HttpDownLoad(FUrl, FFullName, true);
            ++FDownLoadCount;
            continue;
        }
        if (FFileType != ftZip)
            return;
        FDownLoadStep = dUnZipFile;
        if (UnZipFile(FFullName, FFilePath)) {
            if (!launch::IsUnityGameType(FGameType))
                ModifyExeFileName(FFilePath, FAppName);
            FFinish = true;
            return;
        }
        if (FDownLoadCount >= 2 || FStop)
            return;
        ++FDownLoadCount;
    }
}

void TDownLoadFile::HttpDownLoad(const QString& url, const QString& fileName, bool resume) {
    platform::DownloadOptions options;
    options.resume = resume;
    platform::DownloadEvents events;
    events.begin = [this](qint64 length) {
        FWorkCountCur = 0;
        FWorkCountMax = std::max<qint64>(length, 0);
    };
    events.data = [this](qint64 block) { FWorkCountCur += block; };
    events.end = [this] {
        FWorkCountCur = FWorkCountMax.load();
        FDownFinish = true;
    };
    const platform::DownloadResult result =
        platform::DownloadToFile(QUrl(url), fileName, options, events);
    if (result.outcome == platform::DownloadOutcome::Failed)
        throw std::runtime_error(
            QStringLiteral("%1: %2").arg(url, result.error).toUtf8().toStdString());
    if (!result.complete())
        platform::Trace(QStringLiteral("transfer broke off, %1: %2").arg(url, result.error));
}

bool TDownLoadFile::UnZipFile(const QString& archivePath, const QString& destFolder) {
    const UnZipReport report =
        UnZipArchive(archivePath, destFolder, UnZipOptionsForGameType(FGameType), [this](int pct) {
            FWorkCountMax = 100;
            FWorkCountCur = pct;
        });
    if (!report.ok())
        platform::Trace(QStringLiteral("unpacking %1 failed: %2 %3 %4")
                            .arg(archivePath, report.error, report.refused.join(u"; "),
                                 report.failed.join(u"; ")));
    return report.ok();
}

}  // namespace ostra::update
