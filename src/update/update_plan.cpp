#include "update/update_plan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "appendix/update_signature.h"
#include "platform/trace.h"
#include "update/file_digest.h"
#include "update/signed_version.h"
#include "update/update_manager.h"
#include "update/view_progress.h"

namespace ostra::update {

using state::mtError;
using state::mtNormal;
using view::ProgressBar;

namespace {

QString WithSeparator(const QString& path) {
    return path.endsWith(u'/') ? path : path + u'/';
}

// The launcher's file name comes from the catalogue: it must name a file in the launcher's
// folder, nothing above or beside it.
bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(u'\\');
}

}  // namespace

TUpdatePlan::TUpdatePlan(TUpdatePlanServices services) : services_(std::move(services)) {
    if (!services_.view)
        services_.view = [this]() -> view::ILauncherView& { return noView_; };
    if (!services_.writeReplaceScript)
        services_.writeReplaceScript = WriteReplaceScript;
    if (services_.failureNote.isEmpty())
        services_.failureNote = SelfUpdateFailureNote();
    services_.homePath = WithSeparator(services_.homePath);
}

void TUpdatePlan::Print(state::TMessageType type, const QString& text) {
    if (services_.print)
        services_.print(type, text);
}

bool TUpdatePlan::CheckLauncherNeedUpdate() const {
    const QString& expected = services_.serverInfo->FLoginVerMD5;
    if (expected.trimmed().isEmpty()) {
        platform::Trace(QStringLiteral("launcher update configured without a digest: skipped"));
        return false;
    }
    return !FileMatchesDigest(services_.exePath, expected);
}

// The note is read once: the next start tries again, so a script that keeps failing never
// makes the launcher restart itself in a loop.
bool TUpdatePlan::ReportScriptFailure() {
    QFile note(services_.failureNote);
    if (services_.failureNote.isEmpty() || !note.open(QIODevice::ReadOnly))
        return false;
    const QString reason = QString::fromUtf8(note.read(4096)).trimmed();
    note.close();
    note.remove();
    Print(mtError, QStringLiteral("登陆器更新失败：") + reason);
    return true;
}

bool TUpdatePlan::UpdateMySelf() {
    const catalogue::TServerInfo& info = *services_.serverInfo;
    if (ReportScriptFailure())
        return false;
    if (info.FLoginVerURL.isEmpty())
        return false;
    Print(mtNormal, QStringLiteral("检查登陆器版本..."));
    TUpdateItem item;
    item.FUrl = info.FLoginVerURL;
    item.FZip = info.FLoginVerZip;
    item.FUPKind = info.FLoginVerKind;
    item.FPath = QStringLiteral("\\");
    item.FFileName = info.FLoginVerFile;
    item.FCode = info.FLoginVerMD5;
    std::unique_ptr<TUpdateTool> tool = TUpdateTool::CreateTool(item, services_.tools);
    if (!tool)
        return false;
    const QString home = services_.homePath;
    tool->SetHomePath(home);
    tool->OnProgress = [this](TUpdateItem& it, qint64 total, qint64 done) {
        DoUpdateProgress(it, total, done);
    };
    tool->OnPrint = [this](TUpdateItem&, const QString& text) { Print(mtNormal, text); };
    tool->OnCheckNeedUpdateEvent = [this](TUpdateItem&, bool& need) {
        need = CheckLauncherNeedUpdate();
    };
    if (!tool->CheckNeedUpdate())
        return false;
    if (!IsPlainFileName(info.FLoginVerFile)) {
        platform::Trace(QStringLiteral("launcher file name refused: %1").arg(info.FLoginVerFile));
        return false;
    }
    // With the operator's key, only the launcher whose size and SHA-256 the signed version file
    // gives is installed; without such a file nothing is fetched.
    std::optional<FileDigest> signedLauncher;
    if (appendix::NamesUpdateKey(services_.updateKey)) {
        const VersionCheck check = FetchPublishedVersion(
            *services_.tools.http,
            info.FModinfo.GetWinUrl() + QStringLiteral("mod_devo_version.txt"),
            services_.updateKey);
        QString refusal = check.refusal;
        if (refusal.isEmpty() && !check.published)
            refusal = QStringLiteral("取不到签名的版本文件");
        else if (refusal.isEmpty() && !check.published->launcher)
            refusal = QStringLiteral("签名的版本文件中没有登录器的摘要");
        if (!refusal.isEmpty()) {
            Print(mtError, QStringLiteral("更新失败：") + refusal);
            return false;
        }
        signedLauncher = check.published->launcher->digest;
    }
    // The script moves the download into place, so it stays, but only once it is handed over.
    tool->DeleteTempFile = false;
    bool handedOver = false;
    struct CleanUp {
        TUpdateTool& tool;
        bool& handedOver;
        bool archive;
        ~CleanUp() {
            if (handedOver)
                return;
            tool.DeleteTempFile = true;
            if (archive && !tool.ExtractPath().isEmpty())
                QDir(tool.ExtractPath()).removeRecursively();
        }
    } cleanUp{*tool, handedOver, item.FZip};
    const auto failed = [this] {
        Print(mtError, QStringLiteral("登陆器更新失败，继续使用当前登陆器"));
        return false;
    };
    try {
        Print(mtNormal, QStringLiteral("开始下载登陆器..."));
        tool->Prepare();
        if (signedLauncher)
            tool->FKnownSize = signedLauncher->size;
        if (!tool->DoDownload())
            return failed();
        if (signedLauncher && !FileMatchesSha256(tool->TempFileName(), *signedLauncher)) {
            Print(mtError, QStringLiteral("更新失败：%1 与签名的摘要不符").arg(info.FLoginVerFile));
            return false;
        }
        QStringList sources, targets;
        tool->ExtractFiles(sources);
        const QString program = home + info.FLoginVerFile;
        if (item.FZip) {
            for (const QString& source : sources) {
                QString target = source;
                target.replace(target.indexOf(tool->ExtractPath()), tool->ExtractPath().size(),
                               QString());
                targets << home + target;
            }
        } else if (!sources.isEmpty()) {
            targets << program;
        }
        // A damaged archive yields nothing, and a script without files would only delete the
        // running launcher. A download that is not the published launcher is never installed.
        const qsizetype launcher = targets.indexOf(program);
        if (sources.isEmpty() || launcher < 0 ||
            !FileMatchesDigest(sources[launcher], info.FLoginVerMD5)) {
            platform::Trace(QStringLiteral("downloaded launcher refused: %1")
                                .arg(sources.isEmpty() ? QStringLiteral("no files")
                                                       : QStringLiteral("digest differs")));
            return failed();
        }
        Print(mtNormal, QStringLiteral("登陆器更新完成，请重新打开登陆器"));
        services_.writeReplaceScript({services_.exePath,
                                      home + QFileInfo(services_.exePath).fileName(), targets,
                                      sources, tool->ExtractPath(), program});
        handedOver = true;
        return true;
    } catch (const std::exception& e) {
        platform::Trace(QStringLiteral("launcher update failed: %1").arg(e.what()));
        return failed();
    }
}

void TUpdatePlan::RegisterOnDemandFiles(TFileDownManager& onDemand) {
    for (const TUpdateItem& item : services_.serverInfo->FUpdateItems) {
        if (item.FEnable && item.FDownType == catalogue::dtDownIfNeed)
            onDemand.AddFile(item.FFileName, item.FUrl, item.FUPKind, item.FZip, false, item.FPath);
    }
}

void TUpdatePlan::RunFileUpdates(TFileDownManager& onDemand) {
    RegisterOnDemandFiles(onDemand);
    if (services_.serverInfo->GetSysFileCount() > 0)
        UpdateSysFiles();
    if (services_.serverInfo->GetBgFileCount() > 0)
        UpdateBgFiles();
}

void TUpdatePlan::UpdateSysFiles() {
    RunManager(catalogue::dtSystem, services_.serverInfo->GetSysFileCount(),
               QStringLiteral("关键更新已完成,可以进入游戏了"));
}

void TUpdatePlan::UpdateBgFiles() {
    RunManager(catalogue::dtBackground, services_.serverInfo->GetBgFileCount(),
               QStringLiteral("所有后台文件更新完成..."));
}

void TUpdatePlan::RunManager(catalogue::TutDownType type, int itemCount, const QString& doneText) {
    TUpdateManager manager(*services_.serverInfo, services_.tools);
    manager.HomePath = services_.homePath;
    if (View().HasProgressBar(ProgressBar::All))
        View().SetProgress(ProgressBar::All, 0, itemCount, 0);
    manager.OnFileBegin = [this] { DoFileBegin(); };
    manager.OnFileEnd = [this] { DoFileEnd(); };
    manager.OnPrint = [this](TUpdateItem&, const QString& text) { Print(mtNormal, text); };
    manager.OnProgress = [this](TUpdateItem& item, qint64 total, qint64 done) {
        DoUpdateProgress(item, total, done);
    };
    manager.OnBeginUpdateItem = [this](TUpdateItem& item, qint64 size) {
        DoBeginUpdateItem(item, size);
    };
    manager.OnEndUpdateItem = [this](TUpdateItem& item, qint64) { DoEndUpdateItem(item); };
    if (appendix::NamesUpdateKey(services_.updateKey))
        manager.CheckDownload = [this](TUpdateItem& item, const QString& file) {
            return SignedItemRefusal(item, file);
        };
    try {
        manager.DownloadBy(type);
        Print(mtNormal, doneText);
    } catch (const std::exception& e) {
        platform::Trace(QStringLiteral("update run failed: %1").arg(e.what()));
        Print(mtError, QStringLiteral("更新异常..."));
    }
}

QString TUpdatePlan::SignedItemRefusal(TUpdateItem& item, const QString& file) {
    // One signed version file serves every item of this start.
    if (!signedVersion_)
        signedVersion_ = FetchPublishedVersion(
            *services_.tools.http,
            services_.serverInfo->FModinfo.GetWinUrl() + QStringLiteral("mod_devo_version.txt"),
            services_.updateKey);
    // Listed by the name of the published file, the last part of its address.
    const QString name = QUrl(item.FUrl).fileName();
    if (QString why = signedVersion_->NotCovered(name); !why.isEmpty())
        return why;
    if (!FileMatchesSha256(file, *signedVersion_->DigestOf(name)))
        return QStringLiteral("%1 与签名的摘要不符").arg(name);
    return QString();
}

void TUpdatePlan::DoUpdateProgress(TUpdateItem&, qint64 total, qint64 done) {
    if (View().HasProgressBar(ProgressBar::Current))
        SetProgressScaled(View(), ProgressBar::Current, 0, total, done);
}

void TUpdatePlan::DoFileBegin() {
    if (View().HasProgressBar(ProgressBar::Current))
        View().SetProgress(ProgressBar::Current, 0, 100, 0);
}

void TUpdatePlan::DoFileEnd() {
    view::ILauncherView& view = View();
    if (view.HasProgressBar(ProgressBar::Current)) {
        const view::ProgressValues v = view.Progress(ProgressBar::Current);
        view.SetProgress(ProgressBar::Current, v.minimum, v.maximum, v.maximum);
    }
    AdvanceOverall();
}

void TUpdatePlan::DoBeginUpdateItem(TUpdateItem&, qint64 size) {
    if (View().HasProgressBar(ProgressBar::Current)) {
        const view::ProgressValues v = View().Progress(ProgressBar::Current);
        SetProgressScaled(View(), ProgressBar::Current, 0, size, v.position);
    }
}

void TUpdatePlan::DoEndUpdateItem(TUpdateItem&) {
    AdvanceOverall();
}

void TUpdatePlan::AdvanceOverall() {
    if (View().HasProgressBar(ProgressBar::All)) {
        const view::ProgressValues v = View().Progress(ProgressBar::All);
        View().SetProgress(ProgressBar::All, v.minimum, v.maximum, v.position + 1);
    }
}

}  // namespace ostra::update
