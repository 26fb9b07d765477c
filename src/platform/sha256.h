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

// A Sha256 fed on a thread of its own: blocks handed in are hashed while the caller goes on
// receiving and writing the next ones, so the check costs a download no time of its own where a
// second core is free. Blocks are shared, not copied; at most kPending bytes wait at a time.
class Sha256Pipe {
  public:
    static constexpr qint64 kPending = 32 << 20;
    Sha256Pipe();
    ~Sha256Pipe();  // stops the thread; what was still waiting is dropped
    Sha256Pipe(const Sha256Pipe&) = delete;
    Sha256Pipe& operator=(const Sha256Pipe&) = delete;

    void Add(const QByteArray& block);
    // Waits until every block is hashed.
    QByteArray Result();
    // Waits, then forgets what was added.
    void Reset();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The digest of the first `length` bytes of a file (all of it when negative); nothing when the
// file cannot be read that far.
std::optional<QByteArray> FileSha256(const QString& path, qint64 length = -1);

// True for 64 hexadecimal digits, in either letter case.
bool IsSha256Hex(const QString& text);

}  // namespace ostra::platform
