// The codecs against OpenSSL alone on the same data: the passphrase codec's 1 MiB encryption and
// decryption against plain Blowfish CBC, XXTEA of 64 KiB, and decoding a configuration block.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

#include "appendix/config_record.h"
#include "appendix/passphrase_codec.h"
#include "appendix/xxtea_codec.h"

using namespace ostra::appendix;

namespace {

// Both the codec cases and the OpenSSL cases use this passphrase. The reference derives its key
// bytes through PassphraseKey, so both sides cipher with the same key.
const QString kPass = QStringLiteral("A17F02E9-6D3B-4C8A-9E21-7B5D40C3F618");

// Each byte is i * 131 + 17 cut to a char, so the data is fixed and not constant: byte 0 is 17,
// byte 1 is 148, and byte 2 is 279 - 256 = 23.
QByteArray Data(int n) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) b[i] = char(i * 131 + 17);
    return b;
}

void Blowfish1MiB_encrypt_ours(benchmark::State& state) {
    const QByteArray data = Data(1 << 20);
    for (auto _ : state) benchmark::DoNotOptimize(EncryptBytesWithPass(data, kPass));
    state.SetBytesProcessed(state.iterations() * data.size());
}

// The ciphertext is made once, before timing. Throughput is then figured on its size less 8 bytes.
void Blowfish1MiB_decrypt_ours(benchmark::State& state) {
    const QByteArray cipher = EncryptBytesWithPass(Data(1 << 20), kPass);
    for (auto _ : state) benchmark::DoNotOptimize(DecryptBytesWithPass(cipher, kPass));
    state.SetBytesProcessed(state.iterations() * (cipher.size() - 8));
}

// OpenSSL's own CBC over the same bytes with the same key: the floor for our codec.
void OpenSslCbc(benchmark::State& state, int direction) {
    const QByteArray key = PassphraseKey(kPass);
    const QByteArray data = Data(1 << 20);
    QByteArray out(data.size(), '\0');
    // The key schedule and a zeroed IV are set up anew in each iteration. Each pass therefore pays
    // for BF_set_key and runs CBC from the same starting IV, while out is allocated only once.
    for (auto _ : state) {
        BF_KEY k;
        BF_set_key(&k, key.size(), reinterpret_cast<const unsigned char*>(key.constData()));
        unsigned char iv[8] = {};
        BF_cbc_encrypt(reinterpret_cast<const unsigned char*>(data.constData()),
                       reinterpret_cast<unsigned char*>(out.data()), data.size(), &k, iv,
                       direction);
        // This keeps the output buffer observable, so the cipher call is not dropped.
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
void Blowfish1MiB_encrypt_reference(benchmark::State& s) {
    OpenSslCbc(s, BF_ENCRYPT);
}
void Blowfish1MiB_decrypt_reference(benchmark::State& s) {
    OpenSslCbc(s, BF_DECRYPT);
}

// LauncherXxteaKey() is called inside the timed loop, so fetching the key is counted too.
void Xxtea64KiB_encrypt(benchmark::State& state) {
    const QByteArray data = Data(64 << 10);
    for (auto _ : state) benchmark::DoNotOptimize(XxteaEncrypt(data, LauncherXxteaKey()));
    state.SetBytesProcessed(state.iterations() * data.size());
}

void Xxtea64KiB_decrypt(benchmark::State& state) {
    // Decryption throughput counts the whole ciphertext size.
    const QByteArray cipher = XxteaEncrypt(Data(64 << 10), LauncherXxteaKey());
    for (auto _ : state) benchmark::DoNotOptimize(XxteaDecrypt(cipher, LauncherXxteaKey()));
    state.SetBytesProcessed(state.iterations() * cipher.size());
}

// The record is encoded once, and only DecodeConfigBlock is timed. No byte count is set, so the
// case reports time per decode alone.
void ConfigBlock_decode(benchmark::State& state) {
    TLauncherConfig record;
    record.sTitle = QStringLiteral("天龙八部");
    record.ServerListURL = QStringLiteral("http://list.example.org/gsl/");
    const QByteArray block = EncodeConfigBlock(record);
    for (auto _ : state) benchmark::DoNotOptimize(DecodeConfigBlock(block));
}

}  // namespace

BENCHMARK(Blowfish1MiB_encrypt_ours)->Name("Blowfish1MiB_encrypt/ours");
BENCHMARK(Blowfish1MiB_encrypt_reference)->Name("Blowfish1MiB_encrypt/reference");
BENCHMARK(Blowfish1MiB_decrypt_ours)->Name("Blowfish1MiB_decrypt/ours");
BENCHMARK(Blowfish1MiB_decrypt_reference)->Name("Blowfish1MiB_decrypt/reference");
// The XXTEA and configuration cases have no reference partner and keep their function names.
BENCHMARK(Xxtea64KiB_encrypt);
BENCHMARK(Xxtea64KiB_decrypt);
BENCHMARK(ConfigBlock_decode);

BENCHMARK_MAIN();
