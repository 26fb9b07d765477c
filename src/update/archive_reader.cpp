/*
 * Reads ZIP and RAR archives through libarchive, which gets the volume files through the POSIX
 * callbacks below rather than opening them by name. Open first collects the names marked as UTF-8
 * from the ZIP central directory or the first RAR volume's headers. It then opens the first volume
 * and registers one Volume per file, after which Next, ReadData and SkipData walk the entries in
 * order. Each call into libarchive runs under a per-thread UTF-8 locale, and each failure leaves
 * its reason in error_.
 */
#include "update/archive_reader.h"

#include <QFile>
#include <QStringDecoder>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/ansi_text.h"
#include "update/rar_headers.h"
#include "update/zip_directory.h"

namespace ostra::update {

// One volume file, the client data libarchive hands back to the callbacks below.
struct ArchiveReader::Volume {
    // Set by Open; SwitchVolume reaches the reader's onVolumeChanged through it.
    ArchiveReader* owner = nullptr;
    QString path;
    // -1 while closed; OpenVolume and CloseVolume test it, so a second open or close does nothing.
    int fd = -1;
    // The block ReadVolume hands to libarchive; it stays valid until this volume's next read.
    std::array<char, 64 * 1024> buffer{};
};

namespace {

// libarchive converts names (RAR's UTF-16 names, link targets) into the thread's locale, and
// under the "C" locale it gives up on anything beyond ASCII. For as long as a call into
// libarchive lasts, this thread uses a UTF-8 locale; the process locale is left alone.
class Utf8ThreadLocale {
  public:
    Utf8ThreadLocale() {
        // Made once per process and shared by every instance; when neither locale exists it stays
        // null and the thread's locale is left unchanged.
        static const locale_t utf8 = [] {
            locale_t l = newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(0));
            return l ? l : newlocale(LC_ALL_MASK, "en_US.UTF-8", locale_t(0));
        }();
        if (utf8)
            previous_ = uselocale(utf8);
    }
    ~Utf8ThreadLocale() {
        if (previous_)
            uselocale(previous_);
    }
    Utf8ThreadLocale(const Utf8ThreadLocale&) = delete;
    Utf8ThreadLocale& operator=(const Utf8ThreadLocale&) = delete;

  private:
    // Stays null when the constructor switched nothing, and the destructor then leaves the locale
    // alone.
    locale_t previous_ = locale_t(0);
};

using Volume = ArchiveReader::Volume;

// A volume already open counts as success, which lets Open open the first volume before libarchive
// calls this for it.
int OpenVolume(archive* a, void* data) {
    auto* v = static_cast<Volume*>(data);
    if (v->fd >= 0)
        return ARCHIVE_OK;
    v->fd = ::open(QFile::encodeName(v->path).constData(), O_RDONLY | O_CLOEXEC);
    if (v->fd < 0) {
        // Recorded in libarchive, so Fail later reports this message instead of its fallback.
        archive_set_error(a, errno, "cannot open %s", QFile::encodeName(v->path).constData());
        return ARCHIVE_FATAL;
    }
    return ARCHIVE_OK;
}

// The destructor also calls this with a null archive, for the volumes libarchive left open.
int CloseVolume(archive*, void* data) {
    auto* v = static_cast<Volume*>(data);
    if (v->fd >= 0)
        ::close(v->fd);
    v->fd = -1;
    return ARCHIVE_OK;
}

// Up to 64 KiB per call. A result of 0 ends the volume, and libarchive then switches to the next
// one or stops.
la_ssize_t ReadVolume(archive* a, void* data, const void** block) {
    auto* v = static_cast<Volume*>(data);
    *block = v->buffer.data();
    for (;;) {
        ssize_t n = ::read(v->fd, v->buffer.data(), v->buffer.size());
        if (n >= 0)
            return n;
        // An interrupted read is retried; any other error is fatal for libarchive.
        if (errno != EINTR) {
            archive_set_error(a, errno, "read error in %s", QFile::encodeName(v->path).constData());
            return -1;
        }
    }
}

// Skips no further than the file's end and returns the bytes really skipped: on a 100-byte volume
// at offset 90, a request for 50 moves 10.
la_int64_t SkipVolume(archive*, void* data, la_int64_t request) {
    auto* v = static_cast<Volume*>(data);
    struct stat st {};
    const off_t here = ::lseek(v->fd, 0, SEEK_CUR);
    if (here < 0 || ::fstat(v->fd, &st) != 0)
        return 0;  // libarchive reads through instead
    const la_int64_t step =
        std::min<la_int64_t>(request, std::max<la_int64_t>(0, st.st_size - here));
    return ::lseek(v->fd, here + step, SEEK_SET) < 0 ? 0 : step;
}

la_int64_t SeekVolume(archive*, void* data, la_int64_t offset, int whence) {
    auto* v = static_cast<Volume*>(data);
    const off_t r = ::lseek(v->fd, offset, whence);
    return r < 0 ? ARCHIVE_FATAL : r;
}

// Closes the volume being left and opens the next; a null next volume ends the walk. The reader
// hears of the new volume only once it opened.
int SwitchVolume(archive* a, void* oldData, void* newData) {
    if (oldData)
        CloseVolume(a, oldData);
    if (!newData)
        return ARCHIVE_OK;
    const int r = OpenVolume(a, newData);
    auto* v = static_cast<Volume*>(newData);
    if (r == ARCHIVE_OK && v->owner->onVolumeChanged)
        v->owner->onVolumeChanged(v->path);
    return r;
}

bool StartsWith(const QByteArray& bytes, const char* magic, int size) {
    return bytes.size() >= size && memcmp(bytes.constData(), magic, size) == 0;
}

}  // namespace

// Walks UTF-16 units. ASCII passes, and any unit from U+0080 to U+07FF rejects the whole text, so
// "café" fails while a name of CJK characters passes.
bool LooksLikeUtf8Text(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            continue;
        if (c.unicode() < 0x800 || c == QChar::ReplacementCharacter ||
            c.category() == QChar::Other_PrivateUse || c.category() == QChar::Other_NotAssigned)
            return false;
    }
    return true;
}

// Bytes that are not valid UTF-8 go to the ANSI code page even when marked. Pure ASCII passes
// LooksLikeUtf8Text and decodes the same either way.
QString DecodeEntryName(const QByteArray& bytes, bool markedUtf8) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (utf8.hasError())
        return platform::FromAnsi(bytes);
    return markedUtf8 || LooksLikeUtf8Text(text) ? text : platform::FromAnsi(bytes);
}

ArchiveKind DetectArchiveKind(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ArchiveKind::Unknown;
    // A self-extracting RAR carries its program in front; look through the first MiB.
    const QByteArray head = file.read(1 << 20);
    // Found anywhere in the head. RAR is tested first, so a file holding both signatures counts as
    // RAR.
    if (head.indexOf(QByteArrayLiteral("Rar!\x1a\x07")) >= 0)
        return ArchiveKind::Rar;
    if (StartsWith(head, "PK\x03\x04", 4) || StartsWith(head, "PK\x05\x06", 4) ||
        StartsWith(head, "PK\x07\x08", 4))
        return ArchiveKind::Zip;
    // The end-of-directory record is within the last 64 KiB + 22 bytes.
    const qint64 tail = std::min<qint64>(file.size(), 65557);
    file.seek(file.size() - tail);
    if (file.read(tail).lastIndexOf(QByteArrayLiteral("PK\x05\x06")) >= 0)
        return ArchiveKind::Zip;
    return ArchiveKind::Unknown;
}

ArchiveReader::ArchiveReader(ArchiveKind kind) : kind_(kind) {
    Utf8ThreadLocale locale;
    archive_ = archive_read_new();
    // RAR 4 and 5 both need a reader. The handle is made even for Unknown, so the destructor
    // always has one to free.
    if (kind == ArchiveKind::Rar) {
        supported_ = archive_read_support_format_rar(archive_) == ARCHIVE_OK &&
                     archive_read_support_format_rar5(archive_) == ARCHIVE_OK;
    } else if (kind == ArchiveKind::Zip) {
        supported_ = archive_read_support_format_zip(archive_) == ARCHIVE_OK;
    } else {
        supported_ = false;
    }
}

ArchiveReader::~ArchiveReader() {
    Utf8ThreadLocale locale;
    // Freed first; the volumes libarchive did not close are closed afterwards.
    archive_read_free(archive_);
    for (auto& v : volumes_) CloseVolume(nullptr, v.get());
}

void ArchiveReader::AddPassphrase(const QByteArray& passphrase) {
    archive_read_add_passphrase(archive_, passphrase.constData());
}

void ArchiveReader::Fail(const QString& fallback) {
    const char* text = archive_error_string(archive_);
    error_ = text ? QString::fromUtf8(text) : fallback;
}

ArchiveReader::OpenResult ArchiveReader::Open(const QStringList& volumes) {
    Utf8ThreadLocale locale;
    // Appended in the order given, which is the order libarchive reads them in.
    for (const QString& path : volumes) {
        auto v = std::make_unique<Volume>();
        v->owner = this;
        v->path = path;
        volumes_.push_back(std::move(v));
    }
    if (volumes_.empty()) {
        error_ = QStringLiteral("no archive given");
        return OpenResult::CannotOpen;
    }
    // libarchive hands out a name's bytes without saying whether they were marked as UTF-8
    // (ZIP) or came from the Unicode form (RAR); the headers tell.
    if (kind_ == ArchiveKind::Zip) {
        // When the directory cannot be read, no name counts as marked.
        if (const auto directory = ReadZipDirectory(volumes.front())) {
            for (const ZipDirectoryEntry& d : *directory)
                if (d.utf8Name)
                    utf8Names_.insert(d.name);
        }
    } else if (kind_ == ArchiveKind::Rar) {
        // Engaged even when empty, because Next takes its presence as the sign of RAR. A name
        // missing from the first volume's headers counts as marked.
        codePageNames_.emplace();
        for (const RarEntryFacts& e : ReadRarVolumeFacts(volumes.front()).entries)
            if (!e.unicodeName)
                codePageNames_->insert(e.storedName);
    }
    // The first volume is opened here, so that a missing file is told apart from a bad one.
    if (OpenVolume(archive_, volumes_.front().get()) != ARCHIVE_OK) {
        Fail(QStringLiteral("cannot open %1").arg(volumes.front()));
        return OpenResult::CannotOpen;
    }
    archive_read_set_open_callback(archive_, OpenVolume);
    archive_read_set_read_callback(archive_, ReadVolume);
    archive_read_set_skip_callback(archive_, SkipVolume);
    archive_read_set_seek_callback(archive_, SeekVolume);
    archive_read_set_close_callback(archive_, CloseVolume);
    archive_read_set_switch_callback(archive_, SwitchVolume);
    for (auto& v : volumes_) archive_read_append_callback_data(archive_, v.get());
    // open1 calls OpenVolume for the first volume, which is already open and succeeds at once.
    if (archive_read_open1(archive_) != ARCHIVE_OK) {
        // libarchive's own code for "no reader recognises this" (EFTYPE where it exists).
        const bool format = archive_errno(archive_) == EILSEQ;
        Fail(QStringLiteral("cannot read the archive"));
        return format ? OpenResult::UnknownFormat : OpenResult::Damaged;
    }
    return OpenResult::Ok;
}

ArchiveReader::Header ArchiveReader::Next(ArchiveEntry* entry) {
    Utf8ThreadLocale locale;
    archive_entry* e = nullptr;
    const int r = archive_read_next_header(archive_, &e);
    if (r == ARCHIVE_EOF)
        return Header::End;
    // Warnings pass; only failed and fatal results stop the walk.
    if (r < ARCHIVE_WARN) {
        Fail(QStringLiteral("damaged entry header"));
        return Header::Failed;
    }
    const char* name = archive_entry_pathname(e);
    if (!name) {
        error_ = QStringLiteral("entry name cannot be read");
        return Header::Failed;
    }
    *entry = ArchiveEntry{};
    const QByteArray stored(name);
    // The lookup uses the bytes exactly as libarchive returned them under the UTF-8 locale.
    entry->name = DecodeEntryName(
        stored, codePageNames_ ? !codePageNames_->contains(stored) : utf8Names_.contains(stored));
    entry->sizeKnown = archive_entry_size_is_set(e) != 0;
    entry->size = entry->sizeKnown ? archive_entry_size(e) : 0;
    entry->time = QDateTime::fromSecsSinceEpoch(archive_entry_mtime(e));
    // The mask keeps the setuid, setgid and sticky bits as well as read, write and execute.
    entry->permissions = archive_entry_perm(e) & 07777;
    entry->encrypted = archive_entry_is_data_encrypted(e) != 0;
    // Tested before the file type, so a hard link is reported as one whatever type its header
    // carries.
    if (const char* hard = archive_entry_hardlink(e)) {
        entry->type = ArchiveEntry::Type::Hardlink;
        // Link targets carry no mark, so only their bytes decide the decoding.
        entry->linkTarget = DecodeEntryName(QByteArray(hard));
        return Header::Entry;
    }
    switch (archive_entry_filetype(e)) {
        case AE_IFREG:
            entry->type = ArchiveEntry::Type::File;
            break;
        case AE_IFDIR:
            entry->type = ArchiveEntry::Type::Folder;
            break;
        case AE_IFLNK:
            entry->type = ArchiveEntry::Type::Symlink;
            if (const char* target = archive_entry_symlink(e))
                entry->linkTarget = DecodeEntryName(QByteArray(target));
            break;
        default:
            entry->type = ArchiveEntry::Type::Other;
    }
    return Header::Entry;
}

bool ArchiveReader::ReadData(const std::function<bool(const char*, qsizetype)>& sink) {
    Utf8ThreadLocale locale;
    std::array<char, 64 * 1024> block{};
    for (;;) {
        const la_ssize_t n = archive_read_data(archive_, block.data(), block.size());
        // 0 is the end of the entry's data.
        if (n == 0)
            return true;
        if (n < 0) {
            Fail(QStringLiteral("damaged entry data"));
            return false;
        }
        // A sink's refusal is reported as "stopped", not as damage.
        if (!sink(block.data(), n)) {
            error_ = QStringLiteral("stopped");
            return false;
        }
    }
}

bool ArchiveReader::SkipData() {
    Utf8ThreadLocale locale;
    // A warning while skipping still counts as success.
    if (archive_read_data_skip(archive_) < ARCHIVE_WARN) {
        Fail(QStringLiteral("damaged entry data"));
        return false;
    }
    return true;
}

}  // namespace ostra::update
