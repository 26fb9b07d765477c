#include "update/download_worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "launch/client_type.h"
#include "launch/environment_file.h"
#include "launch/environment_writes.h"
#include "platform/trace.h"
#include "update/client_version.h"

namespace ostra::update {
namespace {

const QString kVersionFile = QStringLiteral("mod_devo_version.txt");
const QString kPatchPackage = QStringLiteral("mod_devo_patch.zip");

QString FullPackageName(const QString& gameType) {
    return launch::IsUnityGameType(gameType) ? QStringLiteral("hyOstra3D.zip")
                                             : QStringLiteral("mod_devo.zip");
}

}  // namespace

TDownLoads::TDownLoads(bool repair, bool bo360, TDownRunInputs inputs, TDownShared& shared,
                       platform::IHttpClient& http, platform::IClock& clock)
    : FRepair(repair),
      Fbo360(bo360),
      inputs_(std::move(inputs)),
      shared_(shared),
      http_(http),
      clock_(clock) {}

TDownLoads::~TDownLoads() {
    Stop();
    requestInterruption();
    wait();
}

void TDownLoads::Stop() {
    for (auto& file : FFileList) file->Stop();
}

void TDownLoads::run() {
    while (!isInterruptionRequested()) {
        try {
            DoStep();
        } catch (const std::exception& e) {
            platform::Trace(QStringLiteral("download run ended: %1").arg(e.what()));
            shared_.SetPhase(dpDone);
        } catch (...) {
            shared_.SetPhase(dpDone);
        }
        clock_.Sleep(1);
        if (shared_.Phase() == dpDone)
            break;
    }
}

void TDownLoads::DoStep() {
    switch (shared_.Phase()) {
        case dpGetInfo:
            Fbo360 ? GetUpgrade360() : GetUpgrade();
            break;
        case dpDownLoad:
            DownLoadAll();
            break;
        case dpFinish:
            StartInOne();
            break;
        default:
            break;
    }
}

TDownLoadFile& TDownLoads::Queue(const QString& displayName, const QString& fullName,
                                 const QString& destFolder, const QString& url) {
    auto file = std::make_unique<TDownLoadFile>();
    file->FFileType = ftZip;
    file->FFileName = displayName;
    file->FFullName = fullName;
    file->FFilePath = destFolder;
    file->FUrl = url;
    file->FGameType = inputs_.gameType;
    file->FAppName = inputs_.config.sAppName;
    FFileList.push_back(std::move(file));
    shared_.SetFileCount(int(FFileList.size()));
    return *FFileList.back();
}

bool TDownLoads::PublishedVersionIsNewer(const QString& url, const QString& localPath) {
    platform::HttpOptions options;
    options.maxBodyBytes = 1 << 20;
    const platform::HttpResult reply = http_.Get(QUrl(url), options);
    if (!reply.ok || reply.body.isEmpty()) {
        platform::Trace(QStringLiteral("no version file at %1: %2").arg(url, reply.error));
        return false;
    }
    const std::optional<QString> published = VersionOfText(reply.body);
    if (!published) {
        platform::Trace(QStringLiteral("version file at %1 is not JSON").arg(url));
        return false;
    }
    QString local;
    if (QFile::exists(localPath)) {
        const std::optional<QString> stored = VersionOfFile(localPath);
        if (!stored) {
            platform::Trace(QStringLiteral("version file %1 is not JSON").arg(localPath));
            return false;
        }
        local = *stored;
    }
    const bool newer = CheckVersionNeedUpate(local, *published);
    if (!WriteVersionFile(localPath, reply.body)) {
        platform::Trace(QStringLiteral("cannot store %1").arg(localPath));
        return false;
    }
    return newer;
}

void TDownLoads::GetUpgrade() {
    Publish(QStringLiteral("正在取得更新信息..."));
    const QString dir = inputs_.gameDir;
    if (!QFile::exists(dir + launch::ClientExecutableName(inputs_.gameType)) || FRepair) {
        FRepair = false;
        const QString name = FullPackageName(inputs_.gameType);
        QFile::remove(dir + name);
        Queue(name, dir + name, dir, inputs_.winURL + name + inputs_.resVer);
    }
    if (PublishedVersionIsNewer(inputs_.winURL + kVersionFile, dir + kVersionFile)) {
        QFile::remove(dir + kPatchPackage);
        Queue(kPatchPackage, dir + kPatchPackage, dir,
              inputs_.winURL + kPatchPackage + inputs_.resVer);
    }
    if (FFileList.empty()) {
        shared_.ClearCurrentFile();
        shared_.SetPhase(dpFinish);
    } else {
        shared_.SetPhase(dpDownLoad);
    }
}

void TDownLoads::DownLoadAll() {
    Publish(QStringLiteral("正在下载更新软件..."));
    for (size_t i = 0; i < FFileList.size(); ++i) {
        TDownLoadFile& file = *FFileList[i];
        shared_.SetCurrent(&file, int(i));
        if (file.FFinish)
            continue;
        try {
            file.DownLoad();
        } catch (const std::exception& e) {
            platform::Trace(QStringLiteral("%1 not brought up to date: %2")
                                .arg(file.FFileName, QString::fromUtf8(e.what())));
        } catch (...) {
            platform::Trace(QStringLiteral("%1 not brought up to date").arg(file.FFileName));
        }
    }
    // The run still finishes, but its last line must not read as if every file came in.
    QStringList unfinished;
    for (const auto& file : FFileList)
        if (!file->FFinish && !file->FStop)
            unfinished << file->FFileName;
    if (!unfinished.isEmpty())
        shared_.SetFinalNotice(QStringLiteral("更新失败：") + unfinished.join(u'、'));
    shared_.ClearCurrentFile();
    shared_.SetPhase(dpFinish);
}

void TDownLoads::StartInOne() {
    Publish(QStringLiteral("更新完成..."));
    state::TGameState game;
    game.g_sVornPath = inputs_.gameDir;
    game.g_sGameType = inputs_.gameType;
    const QString path = launch::EnvironmentFilePath(game);
    if (launch::IsUnityGameType(inputs_.gameType))
        QDir().mkpath(QFileInfo(path).absolutePath());
    // Only a client that has its file already gets it refreshed; none is created here. A file
    // a start has written meanwhile is the one the client reads: it stays as it is.
    launch::TEnvironmentWrites ownWrites;
    launch::TEnvironmentWrites& writes =
        inputs_.environmentWrites ? *inputs_.environmentWrites : ownWrites;
    QString error;
    if (writes.RefreshReduced(path, inputs_.config, &error) ==
        launch::TEnvironmentWrites::Refresh::Failed)
        platform::Trace(QStringLiteral("environment file not refreshed: %1").arg(error));
    shared_.SetPhase(dpDone);
}

}  // namespace ostra::update
