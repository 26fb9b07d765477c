// ostra-pack archive: lists and extracts ZIP and RAR archives with the launcher's own archive
// code, so an operator can check a package before publishing it: what the launcher would
// extract, and which entries it would refuse.
#include <QFileInfo>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>

#include "pack/arguments.h"
#include "pack/pack_cli.h"
#include "update/archive_reader.h"
#include "update/rar_archive.h"
#include "update/zip_extract.h"

namespace ostra::pack {
namespace {

using update::ArchiveKind;

// One compact JSON object per line, so the output can be read line by line.
void WriteJsonLine(QIODevice& out, const QJsonObject& object) {
    out.write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

// A negative packed size is written as null.
QJsonObject EntryJson(const QString& name, qint64 size, qint64 packedSize, bool folder,
                      bool encrypted) {
    return {{"name", name},
            {"size", size},
            {"packedSize", packedSize < 0 ? QJsonValue() : QJsonValue(packedSize)},
            {"folder", folder},
            {"encrypted", encrypted}};
}

// Tallies of one extraction that Summarise turns into a summary line and an exit status.
struct Counts {
    int extracted = 0, skipped = 0, refused = 0, failed = 0;  // skipped: kept files, flat folders
    bool damaged = false;
};

// Any refused or failed entry or any damage makes the status kExitFault; ten entries extracted and
// one refused gives kExitFault.
int Summarise(const QString& path, const char* type, const Counts& c, Streams io) {
    WriteJsonLine(io.out, {{"archive", path},
                           {"type", type},
                           {"extracted", c.extracted},
                           {"skipped", c.skipped},
                           {"refused", c.refused},
                           {"failed", c.failed}});
    return c.refused || c.failed || c.damaged ? kExitFault : kExitOk;
}

// Errors met while opening give kExitUsage, since the file could not be read as an archive; errors
// after that give kExitFault.
int ListRar(const QString& path, Streams io) {
    update::TRAR rar;
    bool openFailed = false;
    rar.fOnListFile = [&](const update::TRARFileItem& item) {
        WriteJsonLine(io.out, EntryJson(item.FileNameW, item.UnCompressedSize, item.CompressedSize,
                                        item.Folder, item.Encrypted));
    };
    rar.fOnError = [&](int code, update::TRAROperation op, const QString& detail) {
        openFailed = openFailed || op == update::roOpenArchive;
        io.err.write(
            QStringLiteral("ostra-pack archive: %1 (code %2)\n").arg(detail).arg(code).toUtf8());
    };
    if (rar.OpenFile(path))
        return kExitOk;
    return openFailed ? kExitUsage : kExitFault;
}

// Entries read before a fault are still printed; an archive that never opened gives kExitUsage,
// one that failed part-way gives kExitFault.
int ListZip(const QString& path, Streams io) {
    const update::ZipListing listing = update::ListZipArchive(path);
    for (const update::ZipListEntry& e : listing.entries)
        WriteJsonLine(io.out, EntryJson(e.name, e.size, e.packedSize, e.folder, e.encrypted));
    if (listing.error.isEmpty())
        return kExitOk;
    io.err.write("ostra-pack archive: " + listing.error.toUtf8() + "\n");
    return listing.opened ? kExitFault : kExitUsage;
}

// The same TRAR object lists in OpenFile and then extracts, and the listing flag tells the error
// callback which of the two passes it is in.
int ExtractRar(const QString& path, const QString& dest, bool flat, Streams io) {
    update::TRAR rar;
    Counts counts;
    bool openFailed = false;
    bool listing = true;
    rar.fOnError = [&](int code, update::TRAROperation op, const QString& detail) {
        openFailed = openFailed || op == update::roOpenArchive;
        counts.damaged = true;
        // Damage met during listing is still recorded, but only open errors are printed here.
        if (listing && op != update::roOpenArchive)
            return;  // the extraction below reports the same damage again
        io.err.write(
            QStringLiteral("ostra-pack archive: %1 (code %2)\n").arg(detail).arg(code).toUtf8());
    };
    // The launcher lists before it extracts; a listing that fails part-way still lets the
    // operator see what the rest of the archive gives.
    rar.OpenFile(path);
    if (openFailed)
        return kExitUsage;
    listing = false;
    // Operation 2 counts as extracted; any other successful operation counts as skipped.
    rar.fOnFileProcessed = [&](const QString& name, int result, int operation) {
        if (result == update::rar_code::kUnsafeEntry)
            ++counts.refused;
        else if (result != update::rar_code::kSuccess)
            ++counts.failed;
        else if (operation == 2)
            ++counts.extracted;
        else
            ++counts.skipped;
    };
    // The second argument keeps the archive's folders unless --flat was given.
    rar.Extract(dest, !flat);
    return Summarise(path, "rar", counts, io);
}

int ExtractZip(const QString& path, const QString& dest, Streams io) {
    // A ZIP that opened but reported an error is counted as damaged, after its refused and failed
    // entries are printed.
    const update::UnZipReport report = update::UnZipArchive(path, dest, {.extractAll = true});
    if (!report.opened) {
        io.err.write("ostra-pack archive: " + report.error.toUtf8() + "\n");
        return kExitUsage;
    }
    for (const QString& line : report.refused)
        io.err.write("ostra-pack archive: refused " + line.toUtf8() + "\n");
    for (const QString& line : report.failed)
        io.err.write("ostra-pack archive: failed " + line.toUtf8() + "\n");
    if (!report.error.isEmpty())
        io.err.write("ostra-pack archive: " + report.error.toUtf8() + "\n");
    Counts counts;
    counts.extracted = report.extracted;
    counts.refused = int(report.refused.size());
    counts.failed = int(report.failed.size());
    counts.damaged = !report.error.isEmpty();
    return Summarise(path, "zip", counts, io);
}

}  // namespace

// Picks the operation from the first word, checks the argument count and the archive kind, then
// hands off to the list or extract function for that kind.
int RunArchive(const QStringList& args, Streams io) {
    auto fail = [&](const QString& message) {
        io.err.write("ostra-pack archive: " + message.toUtf8() + "\n");
        return kExitUsage;
    };
    const QString op = args.value(0);
    QStringList rest = args.mid(1);
    // --flat is removed before Arguments sees the rest, so it is accepted in any position.
    const bool flat = rest.removeAll(QStringLiteral("--flat")) > 0;
    Arguments a(rest, {});
    if (!a.ok())
        return fail(a.error());
    const QStringList& words = a.positional();
    if (op != u"list" && op != u"extract")
        return fail(QStringLiteral("unknown operation \"%1\": list or extract").arg(op));
    // list takes exactly one file and refuses --flat; extract takes a file and a destination.
    if ((op == u"list" && (words.size() != 1 || flat)) || (op == u"extract" && words.size() != 2))
        return fail(
            QStringLiteral("usage: archive list FILE | archive extract FILE DEST [--flat]"));

    const QString path = words[0];
    // A missing file or a folder is turned away before its kind is detected.
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("%1 cannot be read").arg(path));
    const ArchiveKind kind = update::DetectArchiveKind(path);
    if (kind == ArchiveKind::Unknown)
        return fail(QStringLiteral("%1 is neither a ZIP nor a RAR archive").arg(path));
    if (op == u"list")
        return kind == ArchiveKind::Rar ? ListRar(path, io) : ListZip(path, io);
    // --flat applies only to RAR extraction; with a ZIP it ends the run with a usage error.
    if (kind == ArchiveKind::Zip && flat)
        return fail(QStringLiteral("--flat is for RAR archives: ZIP packages keep their folders"));
    return kind == ArchiveKind::Rar ? ExtractRar(path, words[1], flat, io)
                                    : ExtractZip(path, words[1], io);
}

}  // namespace ostra::pack
