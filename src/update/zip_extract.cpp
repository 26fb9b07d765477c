#include "update/zip_extract.h"

#include <QDir>

#include "platform/trace.h"
#include "update/archive_reader.h"
#include "update/archive_safety.h"
#include "update/entry_writer.h"
#include "update/name_mask.h"

namespace ostra::update {
namespace {

const QString kAllFiles = QStringLiteral("*.*");

bool Open(ArchiveReader& reader, const QString& path, UnZipReport* report) {
    if (reader.Open({path}) != ArchiveReader::OpenResult::Ok) {
        report->error = reader.error();
        return false;
    }
    report->opened = true;
    return true;
}

// The reader's file list needs the last entry's name before anything is unpacked.
QString LastEntryName(const QString& path, UnZipReport* report) {
    ArchiveReader reader(ArchiveKind::Zip);
    if (!Open(reader, path, report))
        return {};
    QString last;
    ArchiveEntry entry;
    for (;;) {
        const ArchiveReader::Header h = reader.Next(&entry);
        if (h == ArchiveReader::Header::Entry)
            last = entry.name;
        else
            return last;
    }
}

bool Selected(const QString& name, const QStringList& fileList) {
    return std::any_of(fileList.begin(), fileList.end(), [&](const QString& item) {
        return MatchesMask(name, item) || name.compare(item, Qt::CaseInsensitive) == 0;
    });
}

}  // namespace

UnZipOptions UnZipOptionsForGameType(const QString& gameType) {
    UnZipOptions options;
    options.extractAll = gameType == u"vn25D";
    return options;
}

UnZipReport UnZipArchive(const QString& archivePath, const QString& destFolder,
                         const UnZipOptions& options, const UnZipProgress& progress) {
    UnZipReport report;
    QStringList fileList;
    if (!options.extractAll) {
        fileList = {kAllFiles, LastEntryName(archivePath, &report)};
        if (!report.error.isEmpty())
            return report;
    }
    if (destFolder.isEmpty() || !QDir().mkpath(destFolder)) {
        report.error = QStringLiteral("cannot create the folder %1").arg(destFolder);
        return report;
    }
    ArchiveReader reader(ArchiveKind::Zip);
    if (!Open(reader, archivePath, &report))
        return report;

    ArchiveEntry entry;
    for (;;) {
        const ArchiveReader::Header h = reader.Next(&entry);
        if (h == ArchiveReader::Header::End)
            break;
        if (h == ArchiveReader::Header::Failed) {
            report.error = reader.error();
            break;
        }
        if (!options.extractAll && !Selected(entry.name, fileList))
            continue;
        auto note = [&](QStringList& list, const QString& why) {
            list << entry.name + QStringLiteral(": ") + why;
            platform::Trace(QStringLiteral("unzip %1: %2").arg(archivePath, list.last()));
        };
        const EntryName name = CheckEntryName(entry.name);
        if (name.refused()) {
            note(report.refused, name.refusal);
            continue;
        }
        if (name.parts.isEmpty()) {
            if (entry.type != ArchiveEntry::Type::Folder)
                note(report.refused, QStringLiteral("entry without a name"));
            continue;
        }
        if (entry.encrypted) {
            note(report.failed, QStringLiteral("encrypted, and no password is known"));
            continue;
        }
        EntryPlace place{destFolder, name.parts, {}};
        if (entry.type == ArchiveEntry::Type::Hardlink) {
            const EntryName target = CheckEntryName(entry.linkTarget);
            if (!target.refused())
                place.targetParts = target.parts;
        }
        if (progress)
            progress(0);
        qint64 done = 0;
        int percent = 0;
        const qint64 size = entry.size;
        const BlockProgress blocks = [&](qint64 block) {
            done += block;
            const int now = size > 0 ? int(std::min<qint64>(100, done * 100 / size)) : 100;
            if (progress && now != percent)
                progress(now);
            percent = now;
            return true;
        };
        QString why;
        switch (WriteEntry(reader, entry, place, blocks, &why)) {
            case WriteResult::Done:
                ++report.extracted;
                if (progress && percent != 100)
                    progress(100);
                break;
            case WriteResult::Refused:
                note(report.refused, why);
                break;
            default:
                note(report.failed, why);
                break;
        }
    }
    return report;
}

}  // namespace ostra::update
