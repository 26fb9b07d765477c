/*
 * Drives the codec subcommand in-process, passing input on stdin, and checks each encrypting
 * operation by decrypting its output. Each result is decrypted both through the command and
 * through the appendix library functions directly. It then checks that malformed invocations exit
 * with 2. Codec keeps only the exit code and stdout; stderr is dropped.
 */
#include <QBuffer>

#include <gtest/gtest.h>

#include "pack_run.h"

#include "appendix/passphrase_codec.h"
#include "appendix/xxtea_codec.h"
#include "pack/pack_cli.h"

using namespace ostra;

namespace {

std::pair<int, QByteArray> Codec(const QStringList& args, const QByteArray& input = {}) {
    const test::PackRun run = test::RunPackCommand(QStringList{"codec"} + args, input);
    return {run.code, run.out};
}

}  // namespace

TEST(PackCodec, EveryOperationRoundTrips) {
    // The explicit length keeps the embedded zero bytes, which a C-string constructor would stop
    // at.
    const QByteArray data("\x00\x01 raw bytes \xff", 15);
    auto [c1, enc] = Codec({"encrypt-bytes", "--pass", "secret"}, data);
    EXPECT_EQ(c1, 0);
    // Encryption adds exactly 8 bytes, so 15 bytes in give 23 out.
    EXPECT_EQ(enc.size(), data.size() + 8);
    EXPECT_EQ(Codec({"decrypt-bytes", "--pass", "secret"}, enc).second, data);

    auto [c2, line] = Codec({"encrypt-string", "--pass", "long", "握手密钥"});
    EXPECT_EQ(c2, 0);
    // encrypt-string prints one line; trimming it removes the newline before the text is
    // decrypted.
    ASSERT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(appendix::DecryptStringLong(QString::fromLatin1(line.trimmed())),
              QStringLiteral("握手密钥"));
    EXPECT_EQ(
        Codec({"decrypt-string", "--pass", "long", QString::fromLatin1(line.trimmed())}).second,
        QStringLiteral("握手密钥\n").toUtf8());

    auto [c3, x] = Codec({"xxtea-encrypt", "--key", "launcher"}, "server list");
    EXPECT_EQ(c3, 0);
    // The key named on the command line must match the literal key passed here, or the text would
    // not come back.
    EXPECT_EQ(appendix::XxteaDecrypt(x, "Pw8cTn2Qho"), QByteArray("server list"));
    EXPECT_EQ(Codec({"xxtea-decrypt", "--key", "Pw8cTn2Qho"}, x).second, "server list");

    // sign prints a 32-hex-digit digest of its argument followed by a newline.
    EXPECT_EQ(Codec({"sign", "abc"}).second, "900150983cd24fb0d6963f7d28e17f72\n");
}

TEST(PackCodec, Mistakes) {
    EXPECT_EQ(Codec({"encrypt-bytes"}).first, 2);                // no passphrase
    EXPECT_EQ(Codec({"encrypt-bytes", "--pass", ""}).first, 2);  // empty passphrase
    EXPECT_EQ(Codec({"sign"}).first, 2);
    // An unknown operation, or none at all, is a usage error.
    EXPECT_EQ(Codec({"rot13"}).first, 2);
    EXPECT_EQ(Codec({}).first, 2);
}
