/*
 * Implements TRAR over libarchive. Each listing or extraction opens a reader on every volume it
 * can find, walks the entries once and closes the reader again, so no archive stays open between
 * calls. Header facts read per volume are merged into per-entry facts and matched to libarchive's
 * entries by position, adding packed sizes, CRCs, attributes and flags that libarchive does not
 * report. Extraction checks each entry's name, the caller's selection and any existing file before
 * writing. Each entry's outcome goes to fOnFileProcessed, and failures also go to fOnError.
 */
#include "update/rar_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>

#include "platform/ansi_text.h"
#include "platform/trace.h"
#include "update/archive_reader.h"
#include "update/archive_safety.h"
#include "update/entry_writer.h"
#include "update/name_mask.h"

namespace ostra::update {
namespace {

// Values of the operation argument of fOnFileProcessed.
constexpr int kOperationSkip = 0;
constexpr int kOperationExtract = 2;
// Upper bound on the volumes followed, which ends the search even when every next name exists.
constexpr int kMaxVolumes = 10000;

// Host system codes from the entry headers; the -1 passed when an entry has no facts gives
// "unknown".
QString HostOSText(int host) {
    switch (host) {
        case 0:
            return QStringLiteral("DOS");
        case 1:
            return QStringLiteral("IBM OS/2");
        case 2:
            return QStringLiteral("Windows");
        case 3:
            return QStringLiteral("Unix");
        default:
            return QStringLiteral("unknown");
    }
}

// Lets a name given with backslashes compare equal to the stored '/' form.
QString SameSeparators(QString name) {
    return name.replace(u'\\', u'/');
}

}  // namespace

TRAR::TRAR() = default;

TRAR::~TRAR() {
    CloseArchive();
}

// Success and end of archive are normal outcomes and are not reported; any other code is traced
// with the archive path and passed to fOnError.
void TRAR::ReportError(int code, TRAROperation operation, const QString& detail) {
    if (code == rar_code::kSuccess || code == rar_code::kEndArchive)
        return;
    platform::Trace(QStringLiteral("RAR %1: code %2 in operation %3: %4")
                        .arg(archivePath_)
                        .arg(code)
                        .arg(int(operation))
                        .arg(detail));
    if (fOnError)
        fOnError(code, operation, detail);
}

// OpenFile and Extract both close the reader before they return, so this is false between calls.
bool TRAR::isArchiveOpen() const {
    return RARArchiveInstance && QFileInfo::exists(archivePath_);
}

// Dropping the reader closes it. This returns true unconditionally, so callers can chain it with
// &&.
bool TRAR::CloseArchive() {
    RARArchiveInstance.reset();
    return true;
}

// The information is reset because GatherEntry adds totals into it; fOpened records whether the
// reader opened even if later steps fail.
bool TRAR::OpenFile(const QString& fileName) {
    fAbort = false;
    fArchiveInformation = TRARArchiveInformation{};
    fArchiveInformation.fFileName = fileName;
    archivePath_ = fileName;
    bool ok = OpenArchiveHandle(Mode::List);
    fArchiveInformation.fOpened = ok;
    ok = ok && ReadArchiveFlags() && WalkHeaders(Mode::List, {}, false, {});
    // CloseArchive is evaluated first, so the reader is closed even when the listing failed.
    return CloseArchive() && ok;
}

bool TRAR::Extract(const QString& destPath, bool restoreFolders, const QStringList& names) {
    // Cleared so that an Abort from an earlier run does not stop this one.
    fAbort = false;
    if (destPath.isEmpty())
        return false;
    QString dest = destPath;
    if (!dest.endsWith(u'/'))
        dest += u'/';
    // A destination that cannot be created fails the extraction before the archive is opened.
    if (!QDir().mkpath(dest)) {
        ReportError(rar_code::kECreate, roExtract, QStringLiteral("cannot create %1").arg(dest));
        return false;
    }
    bool ok = OpenArchiveHandle(Mode::Extract) && ReadArchiveFlags() &&
              WalkHeaders(Mode::Extract, dest, restoreFolders, names);
    return CloseArchive() && ok;
}

// Drops any previous reader, restarts progress at zero, collects the volume chain and its facts,
// then opens libarchive on all volumes found.
bool TRAR::OpenArchiveHandle(Mode mode) {
    if (!CloseArchive())
        return false;
    fProgressInfo = TRARProgressInfo{};

    // The volumes of a split archive are found by their names, as the archiver numbers them;
    // a missing one is asked for when extracting and ends a listing where it is needed.
    volumes_ = {archivePath_};
    volumeFacts_ = {ReadRarVolumeFacts(archivePath_)};
    missingVolume_.clear();
    while (fReadMVToEnd && volumeFacts_.last().volume && volumeFacts_.last().continues &&
           volumes_.size() < kMaxVolumes) {
        QString next = NextRarVolumeName(volumes_.last());
        if (next.isEmpty() || !QFileInfo::exists(next)) {
            QString answer;
            const bool given = mode == Mode::Extract && fOnNextVolumeRequired &&
                               fOnNextVolumeRequired(next, answer) && !answer.isEmpty();
            // An answer that does not exist, or that names a volume already in the chain, is
            // refused, so the handler cannot make the search loop. The missing name is kept for
            // later error messages.
            if (!given || !QFileInfo::exists(answer) || volumes_.contains(answer)) {
                missingVolume_ = next.isEmpty()
                                     ? QStringLiteral("the volume after %1").arg(volumes_.last())
                                     : next;
                break;
            }
            next = answer;
        }
        volumes_ << next;
        volumeFacts_ << ReadRarVolumeFacts(next);
    }
    // Built before the reader opens, so FactsFor has the facts from the first entry on.
    entryFacts_ = MergeSplitEntries(volumeFacts_);

    RARArchiveInstance = std::make_unique<ArchiveReader>(ArchiveKind::Rar);
    // A libarchive without RAR support is reported as kNoReader, and no reader is kept.
    if (!RARArchiveInstance->supported()) {
        RARArchiveInstance.reset();
        ReportError(rar_code::kNoReader, roLoadDLL, QStringLiteral("libarchive reads no RAR"));
        return false;
    }
    // The callback captures this; the reader is owned by this object, so it cannot outlive it.
    RARArchiveInstance->onVolumeChanged = [this](const QString& volume) {
        if (fOnVolumeChanged)
            fOnVolumeChanged(volume);
    };
    int code = rar_code::kSuccess;
    switch (RARArchiveInstance->Open(volumes_)) {
        case ArchiveReader::OpenResult::Ok:
            break;
        case ArchiveReader::OpenResult::CannotOpen:
            code = rar_code::kEOpen;
            break;
        case ArchiveReader::OpenResult::UnknownFormat:
            code = rar_code::kUnknownFormat;
            break;
        case ArchiveReader::OpenResult::Damaged:
            code = rar_code::kBadArchive;
            break;
    }
    // Called on success too, where ReportError does nothing.
    ReportError(code, roOpenArchive, RARArchiveInstance->error());
    if (code != rar_code::kSuccess) {
        RARArchiveInstance.reset();
        return false;
    }
    return true;
}

bool TRAR::ReadArchiveFlags() {
    // Archive flags come from the first volume only. volumeFacts_ is filled before anything in
    // OpenArchiveHandle can fail, so it is never empty here.
    const RarVolumeFacts& f = volumeFacts_.first();
    fArchiveInformation.fLocked = f.locked;
    fArchiveInformation.fSigned = f.signedArchive;
    fArchiveInformation.fRecovery = f.recovery;
    fArchiveInformation.fSolid = f.solid;
    fArchiveInformation.fArchiveComment = f.comment;
    fArchiveInformation.fHeaderEncrypted = f.headerEncrypted;
    fArchiveInformation.fMultiVolume = f.volume;
    fArchiveInformation.fSFX = f.sfx;
    return true;
}

const RarEntryFacts* TRAR::FactsFor(int index, const ArchiveEntry& entry) const {
    // The header walk and libarchive see the same entries in the same order; the facts are only
    // used when the two agree on what the entry is.
    if (index >= entryFacts_.size())
        return nullptr;
    const RarEntryFacts& f = entryFacts_[index];
    if (f.folder != (entry.type == ArchiveEntry::Type::Folder))
        return nullptr;
    // Files must also agree on unpacked size. A 1000-byte entry needs facts listing 1000, or it is
    // reported without facts.
    if (entry.type == ArchiveEntry::Type::File && f.unpackedSize != entry.size)
        return nullptr;
    return &f;
}

// Builds one entry's listing report from libarchive's data plus any matching facts, and adds the
// entry into the archive totals.
TRARFileItem TRAR::GatherEntry(const ArchiveEntry& entry, const RarEntryFacts* facts) {
    TRARFileItem item;
    item.FileNameW = entry.name;
    item.FileName = platform::ToAnsi(entry.name);
    item.UnCompressedSize = entry.size;
    item.Time = entry.time;
    item.Folder = entry.type == ArchiveEntry::Type::Folder;
    item.Encrypted = entry.encrypted;
    // Without facts, the host is "unknown" and the packed size, CRC, attributes, method and
    // version stay empty or zero.
    item.HostOS = HostOSText(facts ? facts->hostOS : -1);
    if (facts) {
        fPackedSizeMVVolume = facts->packedSize;
        item.CompressedSize = facts->packedSize;
        if (facts->hasCrc)
            item.CRC32 = QString::number(facts->crc32, 16);
        item.Attributes = facts->attributes;
        item.CompressionStrength = facts->method;
        item.ArchiverVersion = facts->version;
        item.Encrypted = item.Encrypted || facts->encrypted;
    }

    TRARArchiveInformation& info = fArchiveInformation;
    if (!item.Folder) {
        // Folders are left out of the file count and the size totals.
        ++info.fTotalFiles;
        info.fCompressedSize += item.CompressedSize;
        info.fUnCompressedSize += item.UnCompressedSize;
    }
    // The archive's host is that of the last entry listed. Version is taken from the last entry
    // with facts, dictionary size is the largest seen, and the flags stay set once any entry has
    // them.
    info.fHostOS = item.HostOS;
    info.fEncryption = info.fEncryption || item.Encrypted;
    if (facts) {
        info.fDictionarySize = std::max(info.fDictionarySize, facts->dictionarySize);
        // A version of 29 gives major 2 and minor 9.
        info.fArchiverMajorVersion = facts->version / 10;
        info.fArchiverMinorVersion = facts->version % 10;
        info.fSolid = info.fSolid || facts->solid;
        info.fFileComment = info.fFileComment || facts->comment;
    }
    return item;
}

bool TRAR::WalkHeaders(Mode mode, const QString& dest, bool restoreFolders,
                       const QStringList& names) {
    fListing = true;
    // In a listing this is zero, since OpenFile has just reset the information. In an extraction
    // it is the total from the last listing on this object, or zero.
    fProgressInfo.ArchiveSizeTotal = fArchiveInformation.fUnCompressedSize;
    bool result = true;
    bool processingFailed = false;
    // Stops at the end of the archive, on a header failure, on Abort, or once result turns false.
    for (int index = 0; result && !fAbort; ++index) {
        ArchiveEntry entry;
        const ArchiveReader::Header header = RARArchiveInstance->Next(&entry);
        if (header == ArchiveReader::Header::End)
            break;
        if (header == ArchiveReader::Header::Failed) {
            result = false;
            // With encrypted headers a header failure is taken as a missing password; otherwise it
            // counts as a damaged archive.
            ReportError(fArchiveInformation.fHeaderEncrypted ? rar_code::kMissingPassword
                                                             : rar_code::kBadArchive,
                        roListFiles, RARArchiveInstance->error());
            break;
        }
        if (index == 0)
            FirstFileName = entry.name;
        const RarEntryFacts* facts = FactsFor(index, entry);
        if (mode == Mode::Extract) {
            // A failed entry is remembered; the walk goes on with the next one.
            if (!ExtractEntry(entry, dest, restoreFolders, names)) {
                processingFailed = true;
                // With fForceTestToEnd the walk goes on past a failed entry, but processingFailed
                // still makes the result false.
                result = fForceTestToEnd;
            }
            continue;
        }
        // An entry reported once, at its last part: with that part missing the listing stops.
        if (facts && facts->splitAfter && !missingVolume_.isEmpty()) {
            fAbort = true;
            result = false;
            ReportError(rar_code::kEOpen, roListFiles,
                        QStringLiteral("volume %1 is missing").arg(missingVolume_));
            break;
        }
        const TRARFileItem item = GatherEntry(entry, facts);
        if (fOnListFile)
            fOnListFile(item);
        if (fOnFileProcessed)
            fOnFileProcessed(entry.name, rar_code::kSuccess, kOperationSkip);
    }
    fListing = false;
    return result && !processingFailed;
}

// Decides whether an entry is written. It must be selected when names are given, and an existing
// path is replaced only on rrOverwrite; rrCancel also aborts the rest of the run.
bool TRAR::CheckReplace(const ArchiveEntry& entry, const QString& destName,
                        const QStringList& names) {
    if (!names.isEmpty()) {
        const QString wide = SameSeparators(entry.name);
        const bool listed = std::any_of(names.begin(), names.end(), [&](const QString& n) {
            // An entry is selected by its stored name (any case, either separator) or by its
            // destination path matched against the name as a mask, so "*.dll" selects
            // "dest/bin/a.dll".
            return SameSeparators(n).compare(wide, Qt::CaseInsensitive) == 0 ||
                   MatchesMask(destName, n);
        });
        if (!listed)
            return false;
    }
    if (!PathTaken(destName))
        return true;
    if (entry.type == ArchiveEntry::Type::Folder && IsFolder(destName))
        return false;  // already there: nothing to replace
    struct stat st {};
    ::lstat(QFile::encodeName(destName).constData(), &st);
    const TRARReplaceData existing{destName, qint64(st.st_size),
                                   QDateTime::fromSecsSinceEpoch(st.st_mtime)};
    const TRARReplaceData incoming{entry.name, entry.size, entry.time};
    // Without a handler an existing file is kept: an update never destroys what a player has.
    TRARReplaceAction action = rrSkip;
    if (fOnReplace)
        fOnReplace(existing, incoming, action);
    if (action == rrCancel)
        fAbort = true;
    return action == rrOverwrite;
}

// Extracts one entry and reports it exactly once through fOnFileProcessed. Returns true only for
// kSuccess, which includes entries that were passed over.
bool TRAR::ExtractEntry(const ArchiveEntry& entry, const QString& dest, bool restoreFolders,
                        const QStringList& names) {
    auto processed = [&](int code, int operation) {
        if (fOnFileProcessed)
            fOnFileProcessed(entry.name, code, operation);
        return code == rar_code::kSuccess;
    };
    auto refuse = [&](const QString& why) {
        ReportError(rar_code::kUnsafeEntry, roExtract, entry.name + QStringLiteral(": ") + why);
        return processed(rar_code::kUnsafeEntry, kOperationSkip);
    };
    // The stored name is checked before anything else; a refused name is reported as kUnsafeEntry
    // and skipped.
    const EntryName name = CheckEntryName(entry.name);
    if (name.refused())
        return refuse(name.refusal);
    // Without the stored folders there are no folders to make: folder entries are passed over.
    const bool folder = entry.type == ArchiveEntry::Type::Folder;
    if (folder && (!restoreFolders || name.parts.isEmpty()))
        return processed(rar_code::kSuccess, kOperationSkip);
    if (name.parts.isEmpty())
        return refuse(QStringLiteral("entry without a name"));

    // Flat extraction keeps only the last name part, so "data/maps/a.map" is written as "a.map" in
    // the destination. Hard-link targets are flattened the same way.
    EntryPlace place{dest, restoreFolders ? name.parts : QStringList{name.parts.last()}, {}};
    if (entry.type == ArchiveEntry::Type::Hardlink) {
        const EntryName target = CheckEntryName(entry.linkTarget);
        if (!target.refused() && !target.parts.isEmpty())
            place.targetParts = restoreFolders ? target.parts : QStringList{target.parts.last()};
    }
    const QString destName = JoinPlace(dest, place.parts);
    if (!CheckReplace(entry, destName, names))
        return processed(rar_code::kSuccess, kOperationSkip);

    if (entry.encrypted) {
        // libarchive reads no enciphered RAR data, so a password cannot help; say which it is.
        QString password = Password;
        // The handler is asked only when no Password is set; if it declines, the run is aborted.
        // The entry fails either way.
        if (password.isEmpty() && fOnPasswordRequired && !fOnPasswordRequired(entry.name, password))
            fAbort = true;
        const int code = password.isEmpty() ? rar_code::kMissingPassword : rar_code::kBadPassword;
        ReportError(code, roListFiles,
                    entry.name + QStringLiteral(": encrypted entries cannot be extracted"));
        return processed(code, kOperationExtract);
    }

    // Per-file progress restarts for each entry, while archive progress keeps adding up across
    // entries.
    fProgressInfo.FileName = entry.name;
    fProgressInfo.FileBytesDone = 0;
    fProgressInfo.FileBytesTotal = entry.size;
    const BlockProgress progress = [this](qint64 block) {
        fProgressInfo.FileBytesDone += block;
        fProgressInfo.ArchiveSizeDone += block;
        if (fOnProcess)
            fOnProcess(fProgressInfo);
        // Returning false tells WriteEntry to stop, which happens once Abort is called or a
        // replace was cancelled.
        return !fAbort;
    };
    QString why;
    switch (WriteEntry(*RARArchiveInstance, entry, place, progress, &why)) {
        case WriteResult::Done:
            return processed(rar_code::kSuccess, kOperationExtract);
        case WriteResult::Refused:
            return refuse(why);
        case WriteResult::Damaged: {
            // Damaged data while a volume is missing is blamed on that volume as kEOpen; otherwise
            // it is reported as kBadData.
            const bool missing = !missingVolume_.isEmpty();
            const int code = missing ? rar_code::kEOpen : rar_code::kBadData;
            ReportError(
                code, roListFiles,
                entry.name + QStringLiteral(": ") +
                    (missing ? QStringLiteral("volume %1 is missing").arg(missingVolume_) : why));
            return processed(code, kOperationExtract);
        }
        case WriteResult::DiskFull:
            fAbort = true;  // nothing after this entry fits either
            [[fallthrough]];
        case WriteResult::Failed:
            ReportError(rar_code::kECreate, roListFiles, entry.name + QStringLiteral(": ") + why);
            return processed(rar_code::kECreate, kOperationExtract);
        // A write stopped by the progress callback leaves the switch and is reported as kUnknown,
        // the code used for an abort.
        case WriteResult::Stopped:
            break;
    }
    return processed(rar_code::kUnknown, kOperationExtract);
}

}  // namespace ostra::update
