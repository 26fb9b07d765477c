// One archive read through libarchive: ZIP or RAR (4 and 5, with the volumes of a split RAR),
// entry by entry, with names decoded the way the game's packages are written (UTF-8 where the
// bytes are valid UTF-8, else the ANSI code page). Used by the RAR component and the ZIP unpacker.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct archive;

namespace ostra::update {

enum class ArchiveKind { Unknown, Zip, Rar };

// The kind from the file's content (a RAR signature, also behind a self-extractor; a ZIP header
// or directory), never from its name.
ArchiveKind DetectArchiveKind(const QString& path);

struct ArchiveEntry {
    enum class Type { File, Folder, Symlink, Hardlink, Other };
    QString name;  // as stored, decoded
    Type type = Type::File;
    qint64 size = 0;
    bool sizeKnown = false;  // the archive declares the size; data beyond it is refused
    QDateTime time;
    uint permissions = 0644;  // the stored permission bits
    bool encrypted = false;
    QString linkTarget;  // symbolic link target, or the entry a hard link refers to
};

class ArchiveReader {
  public:
    enum class OpenResult { Ok, CannotOpen, UnknownFormat, Damaged };
    enum class Header { Entry, End, Failed };

    explicit ArchiveReader(ArchiveKind kind);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // False when this libarchive was built without a reader for the kind.
    bool supported() const { return supported_; }
    // Must come before Open; libarchive tries it on encrypted ZIP entries.
    void AddPassphrase(const QByteArray& passphrase);
    // `volumes`: the archive, or every volume of a split archive in order.
    OpenResult Open(const QStringList& volumes);
    Header Next(ArchiveEntry* entry);
    // Streams the current entry's data to `sink`; a sink returning false stops the read.
    bool ReadData(const std::function<bool(const char* data, qsizetype size)>& sink);
    bool SkipData();

    // The reason of the last failure, for reports.
    const QString& error() const { return error_; }
    // Told the file name each time the reader moves on to the next volume.
    std::function<void(const QString& volume)> onVolumeChanged;

    struct Volume;

  private:
    void Fail(const QString& fallback);

    ArchiveKind kind_;
    archive* archive_ = nullptr;
    std::vector<std::unique_ptr<Volume>> volumes_;
    QSet<QByteArray> utf8Names_;  // ZIP names marked as UTF-8 in the central directory
    std::optional<QSet<QByteArray>> codePageNames_;  // RAR names without a Unicode form
    QString error_;
    bool supported_ = true;
};

// Entry names. A name marked as UTF-8 is read as UTF-8. An unmarked one is in the ANSI code page,
// as the Windows unpackers read it, unless its bytes are UTF-8 of characters beyond U+07FF only
// (Chinese, Japanese and the like): archivers on Linux store such names unmarked, and a name in
// the code page practically never forms them, while it easily forms two-byte sequences ("图片"
// in the code page reads as "ͼƬ" in UTF-8).
QString DecodeEntryName(const QByteArray& bytes, bool markedUtf8 = false);

// True when the non-ASCII characters of `text` all lie beyond U+07FF and none is a replacement,
// private-use or unassigned character: what a name written in UTF-8 by a person decodes to.
bool LooksLikeUtf8Text(const QString& text);

}  // namespace ostra::update
