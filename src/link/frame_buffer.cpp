/*
 * Cuts received bytes into frames that run from "#" to "!", and builds the frames each side sends.
 * ExtractFrame takes one frame off the front. TFrameBuffer::Append repeats that over the bytes it
 * has gathered and keeps the unfinished tail for the next call. TakeClientFrame stamps the
 * launcher's frames with a counter that the caller keeps.
 */
#include "link/frame_buffer.h"

namespace ostra::link {

ExtractedFrame ExtractFrame(QByteArrayView source) {
    const qsizetype start = source.indexOf(kFrameStart);
    if (start < 0)
        return {};
    // A lone "#" is a frame that has only begun.
    const QByteArrayView remainder = source.sliced(start + 1);
    const qsizetype end = remainder.indexOf(kFrameEnd);
    if (end < 0)
        return {{}, kFrameStart + remainder.toByteArray()};
    // Only the first "!" after the "#" ends a frame, so "#a#b!c" gives content "a#b" and rest "c".
    return {remainder.first(end).toByteArray(), remainder.sliced(end + 1).toByteArray()};
}

TFrameBuffer::Batch TFrameBuffer::Append(QByteArrayView received) {
    Batch batch;
    FBufferStr.append(received);
    // Bytes before any "#" are discarded by ExtractFrame, so "x!" empties the buffer. An empty
    // frame "#!" adds no content, and the loop stops once no "!" is left.
    while (FBufferStr.size() >= 2 && FBufferStr.contains(kFrameEnd)) {
        ExtractedFrame frame = ExtractFrame(FBufferStr);
        FBufferStr = std::move(frame.rest);
        if (frame.content.size() > kMaxPending)
            batch.dropped += frame.content.size();  // held to the same bound as a pending one
        else if (!frame.content.isEmpty())
            batch.contents.append(std::move(frame.content));
        else if (!FBufferStr.contains(kFrameEnd))
            break;
    }
    // What remains holds no "!" (or is a single byte), so it is at most one unfinished frame.
    if (FBufferStr.size() > kMaxPending) {
        batch.dropped += FBufferStr.size();
        FBufferStr.clear();
    }
    return batch;
}

QByteArray ClientFrame(std::uint8_t code, QByteArrayView payload) {
    // Code 3 with payload "xyz" gives "#3xyz!".
    return kFrameStart + QByteArray::number(code) + payload.toByteArray() + kFrameEnd;
}

std::uint8_t NextSendCode(std::uint8_t code) {
    const int next = code + 1;
    // 9 wraps to 1, so the counter stays a single digit after the first frame.
    return next >= 10 ? 1 : std::uint8_t(next);
}

QByteArray TakeClientFrame(std::uint8_t& FCode, QByteArrayView payload) {
    QByteArray frame = ClientFrame(FCode, payload);
    FCode = NextSendCode(FCode);
    return frame;
}

std::optional<ClientFrameContent> SplitClientFrame(QByteArrayView content) {
    if (content.isEmpty() || content[0] < '0' || content[0] > '9')
        return std::nullopt;
    return ClientFrameContent{content[0] - '0', content.sliced(1).toByteArray()};
}

QByteArray ServerFrame(QByteArrayView content) {
    return kFrameStart + content.toByteArray() + kFrameEnd;
}

}  // namespace ostra::link
