// One archive read through libarchive: ZIP or RAR (4 and 5, with the volumes of a split RAR),
// entry by entry, with names decoded the way the game's packages are written (UTF-8 where the
// bytes are valid UTF-8, else the ANSI code page). Used by the RAR component and the ZIP unpacker.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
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

    archive* archive_ = nullptr;
    std::vector<std::unique_ptr<Volume>> volumes_;
    QString error_;
    bool supported_ = true;
};

// Entry names: UTF-8 when the bytes are valid UTF-8, else the system's ANSI code page.
QString DecodeEntryName(const QByteArray& bytes);

}  // namespace ostra::update
