// The game link's receive path: frames cut from reads of any size, headers decoded, and the
// handshake challenge answered.
#include "fuzz_support.h"
#include "link/frame_buffer.h"
#include "link/handshake.h"
#include "link/message_coder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ostra::fuzz::EnsureApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ostra::link::HandshakeAnswer(ostra::link::ChallengeOfRead(bytes));
    ostra::link::TFrameBuffer buffer;
    ostra::link::TMessageCoder coder;
    // The first byte chooses the read size.
    const qsizetype step = size > 0 ? 1 + data[0] % 64 : 1;
    for (qsizetype at = 0; at < bytes.size(); at += step)
        for (const QByteArray& content : buffer.Append(QByteArrayView(bytes).sliced(at, std::min(step, bytes.size() - at))).contents)
            coder.DecodeMessage(content);
    return 0;
}
