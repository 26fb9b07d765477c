/*
 * Supplies the security kit for the update run. It names the kit's files by edition, writes the
 * appendix's kit archive into the home folder, and searches the unpacked folder for the kit
 * program to start. GetUpgrade360 ties these together: it queues a download when the published kit
 * is newer, and only when nothing is queued does it put, unzip and start the appendix kit.
 * homePath is joined to file names without a separator, so it must end in one.
 */
#include "update/security_kit.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include "appendix/exe_appendix.h"
#include "platform/atomic_file.h"
#include "platform/program_start.h"
#include "platform/trace.h"
#include "update/client_version.h"
#include "update/download_worker.h"

namespace ostra::update {

// For the 64-bit edition this gives "mod_360version_64.txt", "360compkill_64.zip" and
// "360compkill_64".
KitNames KitNamesFor(bool is64) {
    const QString bits = is64 ? QStringLiteral("64") : QStringLiteral("32");
    return {QStringLiteral("mod_360version_") + bits + QStringLiteral(".txt"),
            QStringLiteral("360compkill_") + bits + QStringLiteral(".zip"),
            QStringLiteral("360compkill_") + bits};
}

bool Is64BitWindows() {
    // Any architecture name that contains 64, such as x86_64 or arm64, counts as 64-bit.
    return QSysInfo::currentCpuArchitecture().contains(QLatin1String("64"));
}

bool Put360File(const QString& exePath, const QString& homePath, bool is64) {
    appendix::ExeAppendix exe(exePath);
    QString error;
    const auto kit =
        exe.ReadKitBlock(is64 ? appendix::KitBitness::Kit64 : appendix::KitBitness::Kit32, &error);
    // An empty kit block fails without a trace; only a missing one is traced, with its reason.
    if (!kit || kit->isEmpty()) {
        if (!kit)
            platform::Trace(QStringLiteral("no kit in %1: %2").arg(exePath, error));
        return false;
    }
    if (!platform::WriteFileAtomically(homePath + KitNamesFor(is64).archive, *kit, &error)) {
        platform::Trace(QStringLiteral("kit not written: %1").arg(error));
        return false;
    }
    return true;
}

void SearchAndStartKit(const QString& folder, const QString& runner, KitStartReport& report) {
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // A link to a folder could lead out of the kit, or round in a circle.
        if (entry.isDir() && !entry.isSymLink())
            SearchAndStartKit(entry.filePath(), runner, report);
        // A sub-folder listed before the program is searched first. Once the program is met, the
        // return below leaves this folder's later entries unvisited.
        if (entry.fileName().compare(QLatin1String(kKitProgram), Qt::CaseInsensitive) != 0 ||
            !entry.isFile())
            continue;
        const platform::ProgramStart start =
            platform::StartProgram(entry.filePath(), QString::fromLatin1(kKitArguments).split(u' '),
                                   dir.absolutePath() + u'/', runner);
        if (start.started) {
            ++report.started;
        } else if (start.needsRunner) {
            report.needsRunner = true;
        } else {
            report.failure = start.error;
        }
        platform::Trace(QStringLiteral("kit %1: %2")
                            .arg(entry.filePath(), start.started ? QStringLiteral("started")
                                                                 : QStringLiteral("not started")));
        return;
    }
}

void FindAndStart360(const QString& homePath, bool is64, const QString& runner,
                     KitStartReport& report) {
    SearchAndStartKit(homePath + KitNamesFor(is64).folder, runner, report);
}

void TDownLoads::GetUpgrade360() {
    Publish(QStringLiteral("正在取得更新信息360..."));
    const bool is64 = Is64BitWindows();
    const KitNames names = KitNamesFor(is64);
    const QString home = inputs_.homePath;
    RemoveLeftoverParts(home + names.folder);
    const VersionCheck check =
        FetchPublishedVersion(http_, inputs_.winURL + names.versionFile, inputs_.config.sUpdateKey,
                              RulesFor(home + names.versionFile));
    // The archive left by the last run (or written from the appendix) is another file: the
    // queued file keeps it only when it is the start of this very download.
    if (PublishedVersionIsNewer(check, home + names.versionFile))
        Queue(names.versionFile, names.archive, home + names.archive, home + names.folder,
              inputs_.winURL + names.archive, check);
    // Refusals are shown as the final notice, and the run goes on to the kit of the appendix.
    if (!refusals_.isEmpty()) {
        // The kit in the appendix came with the launcher itself: it may still be used.
        failure_ = QStringLiteral("更新失败：") + refusals_.join(u'；');
        shared_.SetFinalNotice(failure_);
    }
    // A newer kit is only fetched and unpacked in this run; the next one starts it.
    if (!FFileList.empty()) {
        shared_.SetPhase(dpDownLoad);
        return;
    }
    // This is reached only when no download is queued. A false result leaves the kit unstarted,
    // and the run still finishes below.
    if (Put360File(inputs_.exePath, home, is64)) {
        TDownLoadFile unpacker;
        unpacker.FGameType = inputs_.gameType;
        unpacker.UnZipFile(home + names.archive, home + names.folder);
        KitStartReport report;
        FindAndStart360(home, is64, inputs_.windowsRunner, report);
        if (report.needsRunner)
            shared_.SetFinalNotice(QStringLiteral(
                "急救箱是Windows程序，本系统未设置Windows程序的运行方式，无法启动急救箱"));
        if (report.failure)
            shared_.ReportKitFailure(*report.failure);
    }
    // The version file is written whether or not the appendix kit was put and started.
    WriteVersionFile(home + names.versionFile, QByteArrayLiteral("{\"version\": 0}"));
    shared_.ClearCurrentFile();
    shared_.SetPhase(dpFinish);
}

}  // namespace ostra::update
