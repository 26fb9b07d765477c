/*
 * Packs the main window's component stream for the appendix and unpacks it. Encoding deflates it
 * with zlib at the best level, then enciphers it with the skin passphrase. Decoding deciphers it,
 * inflates it in 64 KiB steps, and gives up on any stream that fails, ends early or grows past
 * kMaxSkinStream.
 */
#include "appendix/skin_data.h"

#include <zlib.h>

#include "appendix/passphrase_codec.h"
#include "ostra/build_config.h"

namespace ostra::appendix {

QByteArray EncodeSkinData(const QByteArray& componentStream) {
    // compressBound gives the worst-case deflated size; compress2 replaces it with the size
    // actually written, which the resize then keeps.
    uLongf size = compressBound(uLong(componentStream.size()));
    QByteArray deflated(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &size,
              reinterpret_cast<const Bytef*>(componentStream.constData()),
              uLong(componentStream.size()), Z_BEST_COMPRESSION);
    deflated.resize(qsizetype(size));
    return EncryptBytesWithPass(deflated, QLatin1String(build::kPassSkin));
}

std::optional<QByteArray> DecodeSkinData(const QByteArray& skinData) {
    QByteArray deflated = DecryptBytesWithPass(skinData, QLatin1String(build::kPassSkin));
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef*>(deflated.data());
    zs.avail_in = uInt(deflated.size());
    QByteArray out;
    char chunk[64 * 1024];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(chunk, int(sizeof chunk - zs.avail_out));
        if (out.size() > kMaxSkinStream)
            rc = Z_MEM_ERROR;
        // With no input left, Z_BUF_ERROR means the stream was cut short; rc then stays unequal to
        // Z_STREAM_END, so the function returns nullopt.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0)
            break;  // input ended before the stream did
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return std::nullopt;
    return out;
}

}  // namespace ostra::appendix
