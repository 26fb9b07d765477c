// The executable appendix: skin data, the configuration block, two kit archives and a 16-byte
// trailer appended to the launcher's program image, possibly followed by a signature's
// certificate table. Every read is bounds-checked; a damaged file gives an error, never a read
// outside the file.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "appendix/config_record.h"

namespace ostra::appendix {

inline constexpr qint32 kTrailerMarker = 99999999;
inline constexpr int kTrailerSize = 16;

struct AppendixTrailer {
    qint32 D0 = 0;  // program image size before anything was appended
    qint32 D1 = 0;  // 32-bit kit length
    qint32 D2 = 0;  // 64-bit kit length
    qint32 D3 = 0;  // marker
};

enum class KitBitness { Kit32, Kit64 };

// One executable file and its appendix. B (the bytes after the trailer) is found once and kept.
class ExeAppendix {
  public:
    explicit ExeAppendix(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }

    // Bytes that follow the trailer: the signature area of a signed PE file, 0 otherwise.
    qint64 FindAppendixEnd();

    // Each call reads the file again. On failure the result is empty and `error` says why.
    std::optional<AppendixTrailer> ReadTrailer(QString* error = nullptr);
    std::optional<TLauncherConfig> ReadConfigRecord(QString* error = nullptr);
    std::optional<QByteArray> ReadKitBlock(KitBitness kit, QString* error = nullptr);
    // The nSkinSize bytes at nSkinOffset, as stored (enciphered).
    std::optional<QByteArray> ReadSkinData(const TLauncherConfig& record, QString* error = nullptr);

  private:
    std::optional<qint64> appendixEnd_;
    QString path_;
};

// The certificate-table entry of a PE file's data directory (file offset, size); empty for
// anything that is not a PE image with one, ELF files among them.
std::optional<std::pair<qint32, qint32>> PeCertificateTable(const QByteArray& head);

// The running executable (/proc/self/exe), shared by the whole process.
ExeAppendix& RunningExecutable();

// ReadConfigRecord and LoadExeInfo of the running launcher: a failure asks the application to
// terminate and gives the all-zero record.
TLauncherConfig ReadConfigRecord();
TLauncherConfig LoadExeInfo();

}  // namespace ostra::appendix
