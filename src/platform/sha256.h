// SHA-256 through OpenSSL's EVP interface, fed piece by piece: packages are hashed while they
// arrive, so checking them costs no second read of a file of several gigabytes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

namespace ostra::platform {

class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;

    void Add(QByteArrayView bytes);
    // Forgets what was added.
    void Reset();
    // The digest of everything added so far (32 bytes); adding may go on afterwards.
    QByteArray Result() const;
    QString HexResult() const { return QString::fromLatin1(Result().toHex()); }

  private:
    struct Context;
    std::unique_ptr<Context> context_;
};

// The digest of the first `length` bytes of a file (all of it when negative); nothing when the
// file cannot be read that far.
std::optional<QByteArray> FileSha256(const QString& path, qint64 length = -1);

// True for 64 hexadecimal digits, in either letter case.
bool IsSha256Hex(const QString& text);

}  // namespace ostra::platform
