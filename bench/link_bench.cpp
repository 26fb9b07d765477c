// The game link's receive path: 100,000 header frames cut by the frame buffer and decoded by the
// message coder, against OpenSSL's AES-128 decryption of the same blocks alone.
#include <openssl/evp.h>

#include <QByteArray>

#include <algorithm>

#include <benchmark/benchmark.h>

#include "link/frame_buffer.h"
#include "link/message_coder.h"
#include "link/wire_codec.h"

using namespace ostra::link;

namespace {

constexpr int kFrames = 100000;

QByteArray Frames() {
    TMessageCoder coder;
    QByteArray stream;
    for (int i = 0; i < kFrames; ++i) {
        TDefaultMessage m;
        m.Ident = 504 + i % 6;
        m.Recog = i;
        stream += ServerFrame(coder.EncodeMessage(m));
    }
    return stream;
}

void FrameDecode_ours(benchmark::State& state) {
    const QByteArray stream = Frames();
    TMessageCoder coder;
    for (auto _ : state) {
        TFrameBuffer buffer;
        qint64 sum = 0;
        // Reads of 16 KiB, as the socket hands them over.
        for (qsizetype at = 0; at < stream.size(); at += 16384)
            for (const QByteArray& content :
                 buffer
                     .Append(QByteArrayView(stream).sliced(
                         at, std::min<qsizetype>(16384, stream.size() - at)))
                     .contents)
                sum += coder.DecodeMessage(content).Ident;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void FrameDecode_reference(benchmark::State& state) {
    // The same 32 enciphered bytes per frame, decrypted by OpenSSL with nothing around it.
    TMessageCoder coder;
    TDefaultMessage m;
    const QByteArray blocks = WireDecodeBytes(coder.EncodeMessage(m)).left(32);
    QByteArray all;
    for (int i = 0; i < kFrames; ++i) all += blocks;
    const unsigned char key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    QByteArray out(all.size() + 16, '\0');
    for (auto _ : state) {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key, nullptr);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        int n = 0;
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                          reinterpret_cast<const unsigned char*>(all.constData()), all.size());
        EVP_CIPHER_CTX_free(ctx);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

}  // namespace

BENCHMARK(FrameDecode_ours)->Name("Frames100k/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(FrameDecode_reference)->Name("Frames100k/reference")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
