/*
 * Takes one file through transfer, check and unpack. DownLoad repeats HttpDownLoad passes until
 * the download's end event sets FDownFinish, checks the result with MatchesExpected against
 * FExpected, and then unpacks a ZIP and repairs names. Resume state lives in validator_ and in a
 * note beside FFullName: SaveResumeNote writes it when a new validator arrives,
 * KeepOrDiscardPartial reads it back at a later start, and Discard removes the file, the note and
 * both cached values together. The progress counters are atomics written from the transfer and
 * unpack callbacks. RemoveLeftoverParts is a separate cleanup of the unpacker's temporary files.
 */
#include "update/download_file.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <stdexcept>

#include "launch/client_type.h"
#include "platform/atomic_file.h"
#include "platform/http_download.h"
#include "platform/own_file.h"
#include "platform/sha256.h"
#include "platform/trace.h"
#include "update/exe_name_repair.h"
#include "update/zip_extract.h"

namespace ostra::update {

int RemoveLeftoverParts(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return 0;
    int removed = 0;
    // Hidden is needed because both names start with a dot. Without FollowSymlinks, the walk does
    // not enter linked folders.
    QDirIterator it(folder, {QStringLiteral(".ostra-part-*"), QStringLiteral(".ostra-link-*")},
                    QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A file that cannot be removed is skipped and not counted.
        if (QFile::remove(path))
            ++removed;
    }
    if (removed)
        platform::Trace(
            QStringLiteral("%1 leftover part files removed below %2").arg(removed).arg(folder));
    return removed;
}

void TDownLoadFile::DownLoad() {
    for (;;) {
        if (FStop)
            return;
        if (!FDownFinish) {
            // FDownLoadCount counts passes: after two unfinished passes, DownLoad gives up without
            // FFinish and without FCheckFailure.
            if (FDownLoadCount >= 2 || FStop)
                return;
            FDownLoadStep = dDownLoad;
            // Always asks to resume, so a part file kept by KeepOrDiscardPartial or a broken pass
            // is continued. An exception from the pass ends DownLoad.
            HttpDownLoad(FUrl, FFullName, true);
            ++FDownLoadCount;
            continue;
        }
        if (!MatchesExpected()) {
            // Damaged on the way, or a stale part: one more transfer, from the first byte.
            Discard();
            if (refetched_ || FStop) {
                FCheckFailure = QStringLiteral("%1 does not match its published size and digest")
                                    .arg(FFileName);
                return;
            }
            // Only one refetch: the second mismatch sets FCheckFailure above and returns.
            refetched_ = true;
            FDownFinish = false;
            // The counter is reset so the refetch gets two passes of its own. Discard has cleared
            // the validator, so that transfer sends no If-Range.
            FDownLoadCount = 0;
            continue;
        }
        // A file that is not an archive ends here once it matches.
        if (FFileType != ftZip)
            return;
        FDownLoadStep = dUnZipFile;
        if (UnZipFile(FFullName, FFilePath)) {
            // The name repair is skipped for Unity game types.
            if (!launch::IsUnityGameType(FGameType))
                ModifyExeFileName(FFilePath, FAppName);
            if (FDeleteWhenUnpacked)
                Discard();
            platform::Trace(QStringLiteral("installed %1 into %2").arg(FFileName, FFilePath));
            FFinish = true;
            return;
        }
        // A failed unpack is retried without a new transfer, because FDownFinish stays true.
        // Example: after one pass the count is 1, becomes 2, and one more unpack runs; after two
        // passes there is no retry.
        if (FDownLoadCount >= 2 || FStop)
            return;
        ++FDownLoadCount;
    }
}

void TDownLoadFile::HttpDownLoad(const QString& url, const QString& fileName, bool resume) {
    platform::DownloadOptions options;
    options.resume = resume;
    // Empty when there is nothing to resume, so no If-Range is sent.
    options.ifRange = validator_;
    // A digest is computed during the transfer only when one was published to check against; the
    // size is then known in advance, otherwise -1.
    options.sha256 = FExpected.has_value();
    options.knownSize = FExpected ? FExpected->size : -1;
    options.idleTimeoutMs = FIdleTimeoutMs;
    options.stop = &FStop;
    platform::DownloadEvents events;
    // A negative length (unknown) shows as a maximum of 0.
    events.begin = [this](qint64 length) {
        FWorkCountCur = 0;
        FWorkCountMax = std::max<qint64>(length, 0);
    };
    events.data = [this](qint64 block) { FWorkCountCur += block; };
    events.end = [this] {
        // This is what DownLoad's loop waits for: until the end event, FDownFinish stays false and
        // another pass follows.
        FWorkCountCur = FWorkCountMax.load();
        FDownFinish = true;
    };
    const platform::DownloadResult result =
        platform::DownloadToFile(QUrl(url), fileName, options, events);
    // The first answer's validator holds for the bytes on disk; a document sent whole again
    // brings its own.
    if (!result.validator.isEmpty() && (validator_.isEmpty() || result.restarted)) {
        validator_ = result.validator;
        SaveResumeNote();
    }
    // Taken as it comes; when it is empty, MatchesExpected hashes the file itself.
    sha256_ = result.sha256;
    // Bytes beyond the document's size are no start to resume from, and an empty file is
    // nothing to keep.
    if (result.tooLong || (result.outcome == platform::DownloadOutcome::Failed &&
                           QFileInfo(fileName).exists() && QFileInfo(fileName).size() == 0))
        Discard();
    // Set before the throw below, so a caller catching the exception can still read it.
    FTransferFailure =
        result.complete() ? QString() : platform::NetworkFailureText(result.failure, result.status);
    if (result.outcome == platform::DownloadOutcome::Failed)
        throw std::runtime_error(
            QStringLiteral("%1: %2").arg(url, result.error).toUtf8().toStdString());
    // A pass that broke off is only traced; FDownFinish stays false, so DownLoad makes the next
    // pass.
    if (!result.complete())
        platform::Trace(QStringLiteral("transfer broke off, %1: %2").arg(url, result.error));
}

bool TDownLoadFile::MatchesExpected() {
    // Nothing was published to check against, so the file is accepted.
    if (!FExpected)
        return true;
    const QFileInfo info(FFullName);
    // The size is compared before any hashing, so a short file costs no read.
    if (!info.isFile() || info.size() != FExpected->size) {
        platform::Trace(QStringLiteral("%1: %2 bytes, %3 published")
                            .arg(FFileName)
                            .arg(info.size())
                            .arg(FExpected->size));
        return false;
    }
    QByteArray digest = sha256_;
    if (digest.isEmpty())  // complete before this pass began
        digest = platform::FileSha256(FFullName).value_or(QByteArray());
    // toHex gives lower-case digits, so the published digest matches only when it is lower case.
    const bool same = QString::fromLatin1(digest.toHex()) == FExpected->sha256;
    if (!same)
        platform::Trace(
            QStringLiteral("%1: SHA-256 %2, %3 published")
                .arg(FFileName, QString::fromLatin1(digest.toHex()), FExpected->sha256));
    return same;
}

void TDownLoadFile::Discard() {
    QFile::remove(FFullName);
    QFile::remove(ResumeNotePath());
    validator_.clear();
    sha256_.clear();
}

void TDownLoadFile::SaveResumeNote() const {
    // The note stores the address and the validator; KeepOrDiscardPartial resumes only when the
    // address matches and the validator is not empty.
    const QJsonObject note{{"url", FUrl}, {"validator", QString::fromLatin1(validator_)}};
    QString error;
    // A failure is only traced: this run can still resume, but a later start will discard the part
    // file.
    if (!platform::WriteFileAtomically(ResumeNotePath(), QJsonDocument(note).toJson(), &error))
        platform::Trace(QStringLiteral("resume note not kept: %1").arg(error));
}

void TDownLoadFile::KeepOrDiscardPartial() {
    QFile note(ResumeNotePath());
    // In a folder others can write to, a note or a part file someone else put there (or a link
    // to a file of theirs) must not make us continue their bytes: both must be our own.
    if (platform::IsOwnPrivateFile(FFullName) && platform::IsOwnPrivateFile(ResumeNotePath()) &&
        note.open(QIODevice::ReadOnly)) {
        // At most 4096 bytes are read; text that is not JSON gives an empty object, whose missing
        // address leads to Discard.
        const QJsonObject saved = QJsonDocument::fromJson(note.read(4096)).object();
        const QByteArray validator = saved.value("validator").toString().toLatin1();
        if (saved.value("url").toString() == FUrl && !validator.isEmpty()) {
            validator_ = validator;
            return;
        }
    }
    Discard();
}

bool TDownLoadFile::UnZipFile(const QString& archivePath, const QString& destFolder) {
    // The options come from the game type, and they share FStop so that an unpack can be
    // interrupted.
    UnZipOptions options = UnZipOptionsForGameType(FGameType);
    options.stop = &FStop;
    // While unpacking, the counters switch from bytes to a percent out of 100.
    const UnZipReport report = UnZipArchive(archivePath, destFolder, options, [this](int pct) {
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
