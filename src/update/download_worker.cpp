/*
 * run() repeats DoStep, and each step reads the phase from the shared state and moves it on.
 * GetUpgrade (or GetUpgrade360) queues packages and sets dpDownLoad, or sets dpFinish when nothing
 * is queued. DownLoadAll fetches the queue and sets dpFinish. StartInOne publishes the closing
 * line, refreshes the environment file and sets dpDone, which ends the loop. Version texts wait in
 * pendingVersions_ and are written only when the run had no refusal, failed file or stop. Refusals
 * and failures build up in failure_, which becomes both the red final notice and the last status
 * line.
 */
#include "update/download_worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "launch/client_type.h"
#include "launch/environment_file.h"
#include "launch/environment_writes.h"
#include "launch/game_directory.h"
#include "platform/trace.h"
#include "update/client_version.h"

namespace ostra::update {
namespace {

const QString kVersionFile = QStringLiteral("mod_devo_version.txt");
const QString kPatchPackage = QStringLiteral("mod_devo_patch.zip");

// Unity game types fetch a different full package from the one other clients fetch.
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

// Stop comes first so that a file mid-transfer starts no further pass. The interruption request is
// seen only between steps, so wait() blocks until the current step returns and run() ends.
TDownLoads::~TDownLoads() {
    Stop();
    requestInterruption();
    wait();
}

void TDownLoads::Stop() {
    for (auto& file : FFileList) file->Stop();
}

// An exception from any step sets dpDone and ends the loop at once, so StartInOne is skipped:
// there is no closing line and no environment refresh.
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
        // The phase is read after the step, so the loop ends right after StartInOne or an
        // exception. Any other phase that DoStep ignores keeps the loop sleeping 1 ms per turn
        // until interruption.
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

TDownLoadFile* TDownLoads::Queue(const QString& displayName, const QString& packageName,
                                 const QString& fullName, const QString& destFolder,
                                 const QString& url, const VersionCheck& check) {
    // A package is refused first when the key does not cover it, then when it is listed as
    // malformed. Either way nothing is queued and nullptr is returned; the callers ignore the
    // result and judge the phase by FFileList alone.
    if (const QString why = check.NotCovered(packageName); !why.isEmpty()) {
        Refuse(why);
        return nullptr;
    }
    if (check.usable() && check.published->malformed.contains(packageName)) {
        // Listed, but with a size or digest that cannot be checked: not taken unchecked.
        Refuse(QStringLiteral("%1 的大小或摘要无法识别").arg(packageName));
        return nullptr;
    }
    auto file = std::make_unique<TDownLoadFile>();
    file->FFileType = ftZip;
    file->FFileName = displayName;
    file->FFullName = fullName;
    file->FFilePath = destFolder;
    file->FUrl = url;
    file->FGameType = inputs_.gameType;
    file->FAppName = inputs_.config.sAppName;
    file->FExpected = check.DigestOf(packageName);
    file->FDeleteWhenUnpacked = true;
    file->FIdleTimeoutMs = inputs_.idleTimeoutMs;
    file->KeepOrDiscardPartial();
    FFileList.push_back(std::move(file));
    // The count is published after each push, so the display's total grows as packages are queued.
    shared_.SetFileCount(int(FFileList.size()));
    return FFileList.back().get();
}

void TDownLoads::Refuse(const QString& why) {
    // A reason is listed only once, even when several packages give it; every call is still
    // traced.
    if (!refusals_.contains(why))
        refusals_ << why;
    platform::Trace(QStringLiteral("update refused: %1").arg(why));
}

// versionRead_ is set whenever the check is usable, even when this call then returns false.
bool TDownLoads::PublishedVersionIsNewer(const VersionCheck& check, const QString& localPath) {
    if (check.usable())
        versionRead_ = true;
    // With no published version there is nothing to compare, and no pending write is made.
    if (!check.published)
        return false;
    if (!check.refusal.isEmpty()) {
        Refuse(check.refusal);
        return false;
    }
    QString local;
    // An unreadable local file returns false with no pending write, so no patch is fetched. A
    // missing file leaves `local` empty for the comparison.
    if (QFile::exists(localPath)) {
        const std::optional<QString> stored = VersionOfFile(localPath);
        if (!stored) {
            platform::Trace(QStringLiteral("version file %1 is not JSON").arg(localPath));
            return false;
        }
        local = *stored;
    }
    // A signed version, once in place, is the floor no later signed file may go below.
    pendingVersions_.push_back(
        {localPath, check.body, check.keyed ? check.published->version : QString()});
    return CheckVersionNeedUpate(local, check.published->version);
}

SignedVersionRules TDownLoads::RulesFor(const QString& localVersionFile) const {
    return {inputs_.config.sAppName, NewestSignedPath(localVersionFile), localVersionFile};
}

// Failures are only traced. The list is emptied, so a second call writes nothing.
void TDownLoads::StoreVersions() {
    for (const PendingVersion& v : pendingVersions_) {
        if (!WriteVersionFile(v.path, v.body))
            platform::Trace(QStringLiteral("cannot store %1").arg(v.path));
        if (!v.signedVersion.isEmpty() &&
            !RaiseNewestSignedVersion(NewestSignedPath(v.path), v.signedVersion))
            platform::Trace(QStringLiteral("cannot keep the signed version beside %1").arg(v.path));
    }
    pendingVersions_.clear();
}

void TDownLoads::GetUpgrade() {
    Publish(QStringLiteral("正在取得更新信息..."));
    const QString dir = inputs_.gameDir;
    RemoveLeftoverParts(dir);
    const VersionCheck check =
        FetchPublishedVersion(http_, inputs_.winURL + kVersionFile, inputs_.config.sUpdateKey,
                              RulesFor(dir + kVersionFile));
    // The client program is looked up in any letter case, as the start finds it: "game.exe"
    // from an unpacker that lowered the names is the client, not a reason to fetch it whole.
    const QString client =
        launch::FindInFolder(dir, launch::ClientExecutableName(inputs_.gameType));
    // FRepair is cleared once used, so a later GetUpgrade on this worker does not queue the full
    // package for repair alone.
    if (client.isEmpty() || !QFileInfo(client).isFile() || FRepair) {
        FRepair = false;
        const QString name = FullPackageName(inputs_.gameType);
        Queue(name, name, dir + name, dir, inputs_.winURL + name + inputs_.resVer, check);
    }
    // The patch is judged apart from the full package. A missing client with a newer version
    // queues both, full package first, and DownLoadAll fetches them in that order.
    if (PublishedVersionIsNewer(check, dir + kVersionFile))
        Queue(kPatchPackage, kPatchPackage, dir + kPatchPackage, dir,
              inputs_.winURL + kPatchPackage + inputs_.resVer, check);
    if (!refusals_.isEmpty()) {
        failure_ = QStringLiteral("更新失败：") + refusals_.join(u'；');
        shared_.SetFinalNotice(failure_);
    }
    // With an empty queue the run goes straight to dpFinish. If the patch was newer but refused,
    // failure_ is set and the pending version is not stored. If it was simply not newer, the
    // pending version is stored.
    if (FFileList.empty()) {
        if (failure_.isEmpty())
            StoreVersions();
        shared_.ClearCurrentFile();
        shared_.SetPhase(dpFinish);
    } else {
        shared_.SetPhase(dpDownLoad);
    }
}

void TDownLoads::DownLoadAll() {
    Publish(QStringLiteral("正在下载更新软件..."));
    // A finished file is skipped but still made current, so the index walks the whole list. An
    // exception from one file is traced and the next file still gets its turn.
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
    bool stopped = false;
    // A stopped file is not listed as unfinished; it only sets `stopped`. A failed file with a
    // transfer reason R reads "name（R）". When refusals already set failure_, the names follow '；'
    // without a second prefix.
    for (const auto& file : FFileList) {
        stopped = stopped || file->FStop;
        if (!file->FFinish && !file->FStop)
            unfinished << (file->FTransferFailure.isEmpty()
                               ? file->FFileName
                               : file->FFileName + u'（' + file->FTransferFailure + u'）');
    }
    if (!unfinished.isEmpty()) {
        const QString text = QStringLiteral("更新失败：") + unfinished.join(u'、');
        failure_ = failure_.isEmpty() ? text : failure_ + u'；' + unfinished.join(u'、');
        shared_.SetFinalNotice(failure_);
    }
    // The new version counts only when all of it is in place.
    if (failure_.isEmpty() && !stopped)
        StoreVersions();
    else if (stopped && failure_.isEmpty())
        failure_ = QStringLiteral("更新未完成");
    shared_.ClearCurrentFile();
    shared_.SetPhase(dpFinish);
}

// The closing line is chosen in order of priority: any failure first; then "done" when a version
// was read or a file was queued; otherwise a line saying nothing was checked.
void TDownLoads::StartInOne() {
    // A run that neither read a version file nor brought a file in has checked nothing: it
    // must not read as done.
    if (!failure_.isEmpty())
        Publish(failure_);
    else if (versionRead_ || !FFileList.empty())
        Publish(QStringLiteral("更新完成..."));
    else
        Publish(QStringLiteral("未能取得更新信息，游戏文件未检查更新"));
    state::TGameState game;
    game.g_sVornPath = inputs_.gameDir;
    game.g_sGameType = inputs_.gameType;
    const QString path = launch::EnvironmentFilePath(game);
    if (launch::IsUnityGameType(inputs_.gameType))
        QDir().mkpath(QFileInfo(path).absolutePath());
    // Only a client that has its file already gets it refreshed; none is created here. A file
    // a start has written meanwhile is the one the client reads: it stays as it is.
    launch::TEnvironmentWrites ownWrites;
    // The start's shared writer is used when one is given, so both go through one object.
    // Otherwise a writer local to this call is used.
    launch::TEnvironmentWrites& writes =
        inputs_.environmentWrites ? *inputs_.environmentWrites : ownWrites;
    QString error;
    if (writes.RefreshReduced(path, inputs_.config, &error) ==
        launch::TEnvironmentWrites::Refresh::Failed)
        platform::Trace(QStringLiteral("environment file not refreshed: %1").arg(error));
    // dpDone makes run() leave its loop after this step.
    shared_.SetPhase(dpDone);
}

}  // namespace ostra::update
