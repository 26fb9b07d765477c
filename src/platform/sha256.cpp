/*
 * Wraps an OpenSSL digest context for SHA-256, and in Sha256Pipe feeds such a hash from a worker
 * thread. Add queues a block under the mutex and waits while kPending bytes are already waiting.
 * Run hashes the blocks one at a time outside the lock. Result and Reset drain the queue first, so
 * the worker is idle when they touch the hash.
 */
#include "platform/sha256.h"

#include <QFile>

#include <openssl/evp.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace ostra::platform {

struct Sha256::Context {
    // EVP_MD_CTX_new gives null on failure, and the constructor turns that into bad_alloc.
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    if (!context_->ctx)
        throw std::bad_alloc();
    Reset();
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::Reset() {
    if (EVP_DigestInit_ex(context_->ctx, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available from OpenSSL");
}

void Sha256::Add(QByteArrayView bytes) {
    if (!bytes.isEmpty())
        EVP_DigestUpdate(context_->ctx, bytes.data(), size_t(bytes.size()));
}

QByteArray Sha256::Result() const {
    // Finishing consumes the context: finish a copy so that more can be added.
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    // Sized for the largest digest, then cut to the length that finishing reports: 32 for SHA-256.
    QByteArray digest(EVP_MAX_MD_SIZE, '\0');
    unsigned int length = 0;
    const bool ok =
        copy && EVP_MD_CTX_copy_ex(copy, context_->ctx) == 1 &&
        EVP_DigestFinal_ex(copy, reinterpret_cast<unsigned char*>(digest.data()), &length) == 1;
    EVP_MD_CTX_free(copy);
    if (!ok)
        throw std::runtime_error("SHA-256 could not be finished");
    digest.resize(int(length));
    return digest;
}

struct Sha256Pipe::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QByteArray> queue;
    qint64 pending = 0;
    bool busy = false;  // a block is being hashed outside the lock
    bool stop = false;
    Sha256 hash;
    std::thread thread;

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            // Waking with stop set ends the thread even while blocks are still queued.
            changed.wait(lock, [&] { return stop || !queue.empty(); });
            if (stop)
                return;
            QByteArray block = std::move(queue.front());
            queue.pop_front();
            // busy covers the block already taken off the queue, so Drain does not take an empty
            // queue for finished work while that block is still being hashed.
            busy = true;
            lock.unlock();
            hash.Add(block);
            lock.lock();
            busy = false;
            // pending falls only after hashing, so a waiting Add resumes only once those bytes are
            // consumed.
            pending -= block.size();
            changed.notify_all();
        }
    }
    void Drain(std::unique_lock<std::mutex>& lock) {
        changed.wait(lock, [&] { return queue.empty() && !busy; });
    }
};

Sha256Pipe::Sha256Pipe() : state_(std::make_unique<State>()) {
    // The thread gets the raw State pointer; State outlives the thread because the destructor
    // joins before state_ is freed.
    state_->thread = std::thread([s = state_.get()] { s->Run(); });
}

Sha256Pipe::~Sha256Pipe() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stop = true;
    }
    state_->changed.notify_all();
    state_->thread.join();
}

void Sha256Pipe::Add(const QByteArray& block) {
    if (block.isEmpty())
        return;
    std::unique_lock lock(state_->mutex);
    // A single block larger than the limit still gets in whenever pending is below the limit.
    state_->changed.wait(lock, [&] { return state_->pending < kPending; });
    state_->queue.push_back(block);
    state_->pending += block.size();
    state_->changed.notify_all();
}

QByteArray Sha256Pipe::Result() {
    std::unique_lock lock(state_->mutex);
    state_->Drain(lock);
    return state_->hash.Result();
}

void Sha256Pipe::Reset() {
    std::unique_lock lock(state_->mutex);
    state_->Drain(lock);
    state_->hash.Reset();
}

std::optional<QByteArray> FileSha256(const QString& path, qint64 length) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Sha256 hash;
    // A negative length means the whole file; a file shorter than `length` gives nothing.
    qint64 left = length < 0 ? file.size() : length;
    QByteArray block(1 << 20, Qt::Uninitialized);
    while (left > 0) {
        const qint64 n = file.read(block.data(), std::min<qint64>(left, block.size()));
        if (n <= 0)
            return std::nullopt;
        hash.Add(QByteArrayView(block.constData(), n));
        left -= n;
    }
    return hash.Result();
}

bool IsSha256Hex(const QString& text) {
    if (text.size() != 64)
        return false;
    for (QChar c : text)
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f'))
            return false;
    return true;
}

}  // namespace ostra::platform
