/*
 * Builds a Debian package in memory. TarXz streams a GNU tar through xz into a QByteArray through
 * libarchive's write callback, adding a "./" entry and each parent folder once. DebPackage makes
 * the control and data archives that way and joins them with the version text as three ar members.
 * Every entry is owned by root with the caller's mtime, so the same inputs give the same bytes.
 * GzipBest stands apart and compresses one buffer with zlib.
 */
#include "pack/deb_archive.h"

#include <QSet>

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <memory>

namespace ostra::pack {
namespace {

// The deleters let unique_ptr free the archive and its entries on every early return.
struct WriteDeleter {
    void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryDeleter {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// libarchive's write callback: it appends each block to the QByteArray given as client data and
// reports the whole length as written.
la_ssize_t Append(archive*, void* sink, const void* buffer, size_t length) {
    static_cast<QByteArray*>(sink)->append(static_cast<const char*>(buffer), qsizetype(length));
    return la_ssize_t(length);
}

bool WriteEntry(archive* a, const QString& path, bool folder, const QByteArray& bytes, int mode,
                qint64 mtime) {
    std::unique_ptr<archive_entry, EntryDeleter> e(archive_entry_new());
    // Names get a "./" prefix, and folders get a trailing slash, e.g. "usr/lib" becomes
    // "./usr/lib/". The empty root path becomes just "./".
    const QByteArray name = "./" + path.toUtf8() + (folder && !path.isEmpty() ? "/" : "");
    archive_entry_set_pathname(e.get(), name.constData());
    archive_entry_set_filetype(e.get(), folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(e.get(), mode);
    archive_entry_set_uid(e.get(), 0);
    archive_entry_set_gid(e.get(), 0);
    archive_entry_set_uname(e.get(), "root");
    archive_entry_set_gname(e.get(), "root");
    archive_entry_set_mtime(e.get(), time_t(mtime), 0);
    archive_entry_set_size(e.get(), folder ? 0 : bytes.size());
    if (archive_write_header(a, e.get()) != ARCHIVE_OK)
        return false;
    // Folders and empty files write no data; a short data write counts as failure.
    return folder || bytes.isEmpty() ||
           archive_write_data(a, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

// An ar member header: name, time, owner, group, mode (octal), size, and the two-byte end mark.
QByteArray ArMember(const QByteArray& name, const QByteArray& bytes, qint64 mtime) {
    // Each field is padded with spaces to its width and cut when longer, e.g. a name over 16 bytes
    // keeps only its first 16.
    auto field = [](const QByteArray& text, int width) {
        return text.leftJustified(width, ' ', true);
    };
    QByteArray out = field(name, 16) + field(QByteArray::number(mtime), 12) + field("0", 6) +
                     field("0", 6) + field("100644", 8) +
                     field(QByteArray::number(bytes.size()), 10) + "`\n";
    out += bytes;
    // Odd-sized data is padded with a newline to an even length, while the size field keeps the
    // unpadded size; "2.0\n" has 4 bytes and gets none.
    if (bytes.size() % 2 != 0)
        out += '\n';
    return out;
}

}  // namespace

std::optional<QByteArray> TarXz(const QList<DebMember>& members, qint64 mtime, QString* error) {
    QByteArray out;
    std::unique_ptr<archive, WriteDeleter> a(archive_write_new());
    archive_write_set_format_gnutar(a.get());
    archive_write_add_filter_xz(a.get());
    // The last block is not padded out to the full block size.
    archive_write_set_bytes_in_last_block(a.get(), 1);
    auto failed = [&]() -> std::optional<QByteArray> {
        *error = QStringLiteral("cannot write the package: %1")
                     .arg(QString::fromUtf8(archive_error_string(a.get())));
        return std::nullopt;
    };
    if (archive_write_open(a.get(), &out, nullptr, &Append, nullptr) != ARCHIVE_OK)
        return failed();
    // The set is shared across members, so a parent shared by many files is written once and
    // always before them. For "usr/lib/x/x", i from 1 gives "usr", "usr/lib" and "usr/lib/x",
    // never the file itself.
    QSet<QString> folders;
    if (!WriteEntry(a.get(), QString(), true, {}, 0755, mtime))
        return failed();
    for (const DebMember& m : members) {
        const QStringList parts = m.path.split(u'/');
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString folder = parts.mid(0, i).join(u'/');
            if (folders.contains(folder))
                continue;
            folders.insert(folder);
            if (!WriteEntry(a.get(), folder, true, {}, 0755, mtime))
                return failed();
        }
        if (!WriteEntry(a.get(), m.path, false, m.bytes, m.mode, mtime))
            return failed();
    }
    // Closing flushes the xz stream, so its errors are reported too.
    if (archive_write_close(a.get()) != ARCHIVE_OK)
        return failed();
    return out;
}

std::optional<QByteArray> DebPackage(const QList<DebMember>& control, const QList<DebMember>& data,
                                     qint64 mtime, QString* error) {
    // The error from a failing TarXz is passed through as it is.
    const auto controlTar = TarXz(control, mtime, error);
    if (!controlTar)
        return std::nullopt;
    const auto dataTar = TarXz(data, mtime, error);
    if (!dataTar)
        return std::nullopt;
    // The ar global header is followed by the members in this order: version, control, data.
    QByteArray deb = "!<arch>\n";
    deb += ArMember("debian-binary", "2.0\n", mtime);
    deb += ArMember("control.tar.xz", *controlTar, mtime);
    deb += ArMember("data.tar.xz", *dataTar, mtime);
    return deb;
}

QByteArray GzipBest(const QByteArray& bytes) {
    z_stream z{};
    // 31: a gzip wrapper; zlib marks level 9 as "maximum compression" in the header and leaves
    // the name and the time empty.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    gz_header header{};
    header.os = 3;  // Unix, as gzip itself writes on Linux
    deflateSetHeader(&z, &header);
    // The output is sized by deflateBound plus 64 bytes of slack, so one deflate call with
    // Z_FINISH is expected to finish.
    QByteArray out(qsizetype(deflateBound(&z, uLong(bytes.size()))) + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // The buffer is cut to the bytes deflate actually produced.
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

}  // namespace ostra::pack
