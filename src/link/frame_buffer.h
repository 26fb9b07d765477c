// The frame layer of the game link: frames run from "#" to "!". The launcher's frames carry a
// one-digit send counter after "#"; the server's carry none. These are the pure parts: cutting
// received bytes into frames, and writing the frames each side sends.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstdint>
#include <optional>

namespace ostra::link {

inline constexpr char kFrameStart = '#';
inline constexpr char kFrameEnd = '!';

struct ExtractedFrame {
    QByteArray content;  // empty when no complete frame stood at the front
    QByteArray rest;     // what is left for the next cut
};

// Cuts the first complete frame off the front of `source`. Characters before the first "#"
// are dropped; a "#" not yet followed by "!" stays in `rest` to wait for more bytes; a source
// without any "#" is discarded whole.
ExtractedFrame ExtractFrame(QByteArrayView source);

// Received bytes not yet consumed as frames. Bytes left over from an earlier connection stay in
// front of new ones, so a frame cut by a reconnect is completed by the next "!".
class TFrameBuffer {
  public:
    // Frames are a few hundred bytes; a peer that opens a frame and never closes it must not
    // grow memory without limit, so a pending remainder beyond this bound is dropped, and so is
    // a frame longer than it. The buffer holds at most the bound plus what one Append brings,
    // so the socket hands over its bytes in reads of bounded size.
    static constexpr qsizetype kMaxPending = 64 * 1024;

    struct Batch {
        QList<QByteArray> contents;  // the non-empty frame contents, in arrival order
        qsizetype dropped = 0;       // bytes thrown away for passing the bound
    };

    Batch Append(QByteArrayView received);
    const QByteArray& Pending() const { return FBufferStr; }

  private:
    QByteArray FBufferStr;
};

// The launcher's frame: "#", the decimal send counter, the payload, "!".
QByteArray ClientFrame(std::uint8_t code, QByteArrayView payload);
// The counter after `code`: 0 is used once, then 1 to 9 cycle (never 0 again).
std::uint8_t NextSendCode(std::uint8_t code);
// ClientFrame with the counter in force, then the counter moves on.
QByteArray TakeClientFrame(std::uint8_t& FCode, QByteArrayView payload);

// The server's side: the content of a launcher frame split into its counter and payload;
// nothing when the content does not start with a digit.
struct ClientFrameContent {
    int code = 0;
    QByteArray payload;
};
std::optional<ClientFrameContent> SplitClientFrame(QByteArrayView content);
// A server frame: "#" content "!".
QByteArray ServerFrame(QByteArrayView content);

}  // namespace ostra::link
