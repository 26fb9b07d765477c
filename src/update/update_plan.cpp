/*
 * TUpdatePlan runs one start's updates: the launcher's self-update first (UpdateMySelf), then
 * catalogue items through TUpdateManager for the system and background types, while on-demand
 * items are only registered. Whether the update key names a key decides how downloads are trusted.
 * With a key, every launcher or item download must be listed with its size and SHA-256 in the
 * signed version file, which is fetched once and cached in signedVersion_. Without a key, a
 * runnable file must come over https. ItemFetchRefusal records each item's key and transport in
 * itemFetches_; ItemPlaceRefusal and SignedItemRefusal read that record, so the fetch check must
 * run first. Progress callbacks drive the view's Current and All bars.
 */
#include "update/update_plan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "appendix/update_signature.h"
#include "platform/trace.h"
#include "update/destination_guard.h"
#include "update/file_digest.h"
#include "update/signed_version.h"
#include "update/update_manager.h"
#include "update/view_progress.h"

namespace ostra::update {

using state::mtError;
using state::mtNormal;
using view::ProgressBar;

namespace {

// Only '/' is recognised as a separator: C:/game becomes C:/game/.
QString WithSeparator(const QString& path) {
    return path.endsWith(u'/') ? path : path + u'/';
}

// The launcher's file name comes from the catalogue: it must name a file in the launcher's
// folder, nothing above or beside it.
// Without the operator's key only the transport vouches for a program an item brings.
QString NotOverHttps(const QString& key) {
    platform::Trace(QStringLiteral("program %1 over plain http refused").arg(key));
    return QStringLiteral("%1 是可执行文件，未配置更新签名时只能通过 https 下载").arg(key);
}

// Refuses an empty name, "." and "..", and any name containing a separator, such as sub/x.exe.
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
    // Both folders end in a separator, so relative keys can be appended directly; gameDir falls
    // back to the launcher's folder.
    services_.homePath = WithSeparator(services_.homePath);
    services_.gameDir =
        services_.gameDir.isEmpty() ? services_.homePath : WithSeparator(services_.gameDir);
}

bool TUpdatePlan::Keyed() const {
    return appendix::NamesUpdateKey(services_.updateKey);
}

// The rules are the app name, the floor kept beside the local version file, and that local file
// itself.
const VersionCheck& TUpdatePlan::SignedVersion() {
    // One signed version file serves the launcher and every item of this start.
    if (!signedVersion_)
        signedVersion_ = FetchPublishedVersion(
            *services_.tools.http,
            services_.serverInfo->FModinfo.GetWinUrl() + QStringLiteral("mod_devo_version.txt"),
            services_.updateKey,
            {services_.appName,
             NewestSignedPath(services_.gameDir + QStringLiteral("mod_devo_version.txt")),
             services_.gameDir + QStringLiteral("mod_devo_version.txt")});
    return *signedVersion_;
}

void TUpdatePlan::Print(state::TMessageType type, const QString& text) {
    if (services_.print)
        services_.print(type, text);
}

bool TUpdatePlan::CheckLauncherNeedUpdate() const {
    const QString& expected = services_.serverInfo->FLoginVerMD5;
    // An empty or blank digest means the launcher never counts as outdated.
    if (expected.trimmed().isEmpty()) {
        platform::Trace(QStringLiteral("launcher update configured without a digest: skipped"));
        return false;
    }
    return !FileMatchesDigest(services_.exePath, expected);
}

// The note is read once: the next start tries again, so a script that keeps failing never
// makes the launcher restart itself in a loop.
bool TUpdatePlan::ReportScriptFailure() {
    // The note is removed once read, so it is reported only once.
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
    // A reported failure ends self-update for this start.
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
    // CheckNeedUpdate asks this event, which reports a need when the running executable does not
    // match the catalogue digest.
    tool->OnCheckNeedUpdateEvent = [this](TUpdateItem&, bool& need) {
        need = CheckLauncherNeedUpdate();
    };
    if (!tool->CheckNeedUpdate())
        return false;
    // The new launcher goes beside the running one under its own name, never in the place of
    // the client program or a file of the client detection.
    if (!IsPlainFileName(info.FLoginVerFile) ||
        OwnedByAnotherStep(home, info.FLoginVerFile, OwnedFiles{})) {
        platform::Trace(QStringLiteral("launcher file name refused: %1").arg(info.FLoginVerFile));
        Print(mtError,
              QStringLiteral("更新失败：登录器不能以 %1 为名安装").arg(info.FLoginVerFile));
        return false;
    }
    // With the operator's key, only the launcher whose name, size and SHA-256 the signed
    // version file gives is installed; without such a file nothing is fetched.
    std::optional<FileDigest> signedLauncher;
    if (Keyed()) {
        const VersionCheck& check = SignedVersion();
        // The first applicable reason wins: the signature refusal, no parsed file, no launcher
        // entry, or a different file name.
        QString refusal = check.refusal;
        if (refusal.isEmpty() && !check.published)
            refusal = QStringLiteral("取不到签名的版本文件");
        else if (refusal.isEmpty() && !check.published->launcher)
            refusal = QStringLiteral("签名的版本文件中没有登录器的摘要");
        else if (refusal.isEmpty() && check.published->launcher->file != info.FLoginVerFile)
            refusal = QStringLiteral("签名的登录器文件名是 %1，不是 %2")
                          .arg(check.published->launcher->file, info.FLoginVerFile);
        if (!refusal.isEmpty()) {
            Print(mtError, QStringLiteral("更新失败：") + refusal);
            return false;
        }
        signedLauncher = check.published->launcher->digest;
    }
    // The script moves the download into place, so it stays, but only once it is handed over.
    tool->DeleteTempFile = false;
    bool handedOver = false;
    // The destructor runs on every return and on every exception. Unless the hand-over happened,
    // it lets the temp file be deleted and removes the extracted folder of an archive.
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
        // Without a key nothing but the transport vouches for the program that will run.
        if (!signedLauncher) {
            // Every source address must be https; a single plain http address refuses the update.
            for (const QString& source : tool->SourceAddresses()) {
                if (!IsHttpsAddress(source)) {
                    platform::Trace(
                        QStringLiteral("launcher over plain http refused: %1").arg(source));
                    Print(mtError,
                          QStringLiteral("更新失败：未配置更新签名时，登录器只能通过 https 下载"));
                    return false;
                }
            }
        }
        // The download is bounded by the signed size.
        if (signedLauncher)
            tool->FKnownSize = signedLauncher->size;
        if (!tool->DoDownload())
            return failed();
        // The signed SHA-256 is checked on the downloaded file before anything is extracted.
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
                // The extract folder is cut out of the source path: with /tmp/x/ and
                // /tmp/x/sub/a.dll the target is home plus sub/a.dll.
                target.replace(target.indexOf(tool->ExtractPath()), tool->ExtractPath().size(),
                               QString());
                targets << home + target;
            }
        } else if (!sources.isEmpty()) {
            // A single file always goes to the launcher's own name beside the running one.
            targets << program;
        }
        // Each file of an archive goes beside the launcher, where no other step's file is and
        // no link leads elsewhere.
        for (const QString& target : targets) {
            // The key is the target relative to the launcher folder.
            const QString key = target.mid(home.size());
            if (!LinkOnTheWay(home, key).isEmpty() || OwnedByAnotherStep(home, key, OwnedFiles{})) {
                platform::Trace(QStringLiteral("launcher archive file refused: %1").arg(key));
                Print(mtError, QStringLiteral("更新失败：登录器不能写入 %1").arg(key));
                return false;
            }
        }
        // A damaged archive yields nothing, and a script without files would only delete the
        // running launcher. A download that is not the published launcher is never installed.
        const qsizetype launcher = targets.indexOf(program);
        // The launcher's own name must be among the targets, and its extracted source must match
        // the catalogue digest.
        if (sources.isEmpty() || launcher < 0 ||
            !FileMatchesDigest(sources[launcher], info.FLoginVerMD5)) {
            platform::Trace(QStringLiteral("downloaded launcher refused: %1")
                                .arg(sources.isEmpty() ? QStringLiteral("no files")
                                                       : QStringLiteral("digest differs")));
            return failed();
        }
        Print(mtNormal, QStringLiteral("登陆器更新完成，请重新打开登陆器"));
        // The fields are: the running executable, its name in the launcher folder, targets,
        // sources, the extract folder, and the program to start.
        services_.writeReplaceScript({services_.exePath,
                                      home + QFileInfo(services_.exePath).fileName(), targets,
                                      sources, tool->ExtractPath(), program});
        // Set only after the script was written: if writing throws, the catch below runs and the
        // cleanup still deletes the download.
        handedOver = true;
        return true;
    } catch (const std::exception& e) {
        platform::Trace(QStringLiteral("launcher update failed: %1").arg(e.what()));
        return failed();
    }
}

void TUpdatePlan::RegisterOnDemandFiles(TFileDownManager& onDemand) {
    // Only enabled items of the on-demand type are registered here; nothing is fetched now.
    for (const TUpdateItem& item : services_.serverInfo->FUpdateItems) {
        if (item.FEnable && item.FDownType == catalogue::dtDownIfNeed)
            onDemand.AddFile(item.FFileName, item.FUrl, item.FUPKind, item.FZip, false, item.FPath);
    }
}

void TUpdatePlan::RunFileUpdates(TFileDownManager& onDemand) {
    RegisterOnDemandFiles(onDemand);
    // System files come before background files, and each type runs only when it has items.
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
    manager.HomePath = services_.gameDir;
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
    // Without a key, CheckDownload and KnownSize stay unset.
    if (Keyed()) {
        manager.CheckDownload = [this](TUpdateItem& item, const QString& file) {
            return SignedItemRefusal(item, file);
        };
        // A signed item is read no further than the size it was signed at.
        manager.KnownSize = [this](const QString& key) -> qint64 {
            const VersionCheck& check = SignedVersion();
            if (!check.usable() || !check.published->items.contains(key))
                return -1;
            return check.published->items.value(key).size;
        };
    }
    manager.CheckBeforeDownload = [this](TUpdateItem& item, const QString& key,
                                         const QStringList& sources) {
        return ItemFetchRefusal(item, key, sources);
    };
    manager.CheckDestination = [this](TUpdateItem& item, const QString& key,
                                      const QString& source) {
        return ItemPlaceRefusal(item, key, source);
    };
    try {
        manager.DownloadBy(type);
        // The done text is printed even when some items failed, because DownloadBy catches item
        // failures itself.
        Print(mtNormal, doneText);
    } catch (const std::exception& e) {
        platform::Trace(QStringLiteral("update run failed: %1").arg(e.what()));
        Print(mtError, QStringLiteral("更新异常..."));
    }
}

QString TUpdatePlan::ItemFetchRefusal(TUpdateItem& item, const QString& key,
                                      const QStringList& sources) {
    // overHttps is true only with at least one source and every source https: no sources give
    // false.
    bool overHttps = !sources.isEmpty();
    for (const QString& source : sources) overHttps = overHttps && IsHttpsAddress(source);
    // The record is keyed by the item's address; the later checks look it up there.
    itemFetches_[&item] = {key, overHttps};
    if (Keyed()) {
        // Signed under the place it goes: a digest signed for one file cannot carry another
        // file to another place.
        const VersionCheck& check = SignedVersion();
        if (QString why = check.NotCoveredItem(key); !why.isEmpty())
            return why;
        return QString();
    }
    // Without a key, a destination whose name or existing file looks runnable must come over
    // https.
    if (!overHttps && (NameLooksRunnable(key) || FileLooksRunnable(services_.gameDir + key)))
        return NotOverHttps(key);
    return QString();
}

QString TUpdatePlan::ItemPlaceRefusal(TUpdateItem& item, const QString& key,
                                      const QString& source) {
    // The launcher's own files, its app name and executable, may never be written by an item.
    if (OwnedByAnotherStep(services_.gameDir, key, {services_.appName, services_.exePath})) {
        platform::Trace(QStringLiteral("update item %1 would write %2, which it does not own")
                            .arg(item.FUrl, key));
        return QStringLiteral("%1 由登录器自己维护，更新项不能写入").arg(key);
    }
    // Before the fetch the transport is not known yet: ItemFetchRefusal judges it then.
    if (Keyed() || source.isEmpty())
        return QString();
    const auto fetch = itemFetches_.find(&item);
    // An item with no record counts as not fetched over https.
    const bool overHttps = fetch != itemFetches_.end() && fetch->second.overHttps;
    if (!overHttps && (NameLooksRunnable(key) || FileLooksRunnable(services_.gameDir + key) ||
                       (!source.isEmpty() && FileLooksRunnable(source))))
        return NotOverHttps(key);
    return QString();
}

QString TUpdatePlan::SignedItemRefusal(TUpdateItem& item, const QString& file) {
    const auto fetch = itemFetches_.find(&item);
    // An item whose fetch check never ran is refused rather than passed.
    if (fetch == itemFetches_.end())
        return QStringLiteral("%1 未经签名检查").arg(item.FFileName);
    const QString& key = fetch->second.key;
    const VersionCheck& check = SignedVersion();
    if (QString why = check.NotCoveredItem(key); !why.isEmpty())
        return why;
    // The downloaded file must match the SHA-256 signed under its destination key.
    if (!FileMatchesSha256(file, check.published->items.value(key)))
        return QStringLiteral("%1 与签名的摘要不符").arg(key);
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
        // At the end of a file, the Current bar is filled to its maximum.
        view.SetProgress(ProgressBar::Current, v.minimum, v.maximum, v.maximum);
    }
    AdvanceOverall();
}

void TUpdatePlan::DoBeginUpdateItem(TUpdateItem&, qint64 size) {
    if (View().HasProgressBar(ProgressBar::Current)) {
        const view::ProgressValues v = View().Progress(ProgressBar::Current);
        // The range is resized to the item's size while the current position is kept.
        SetProgressScaled(View(), ProgressBar::Current, 0, size, v.position);
    }
}

void TUpdatePlan::DoEndUpdateItem(TUpdateItem&) {
    AdvanceOverall();
}

// Moves the All bar one step forward.
void TUpdatePlan::AdvanceOverall() {
    if (View().HasProgressBar(ProgressBar::All)) {
        const view::ProgressValues v = View().Progress(ProgressBar::All);
        View().SetProgress(ProgressBar::All, v.minimum, v.maximum, v.position + 1);
    }
}

}  // namespace ostra::update
