// The wire encoding of the game link: Base64's bit layout over the message alphabet, which holds
// neither digits nor the frame marks "#" and "!", so encoded text can sit inside a frame as is.
// Enciphered headers and the handshake texts travel in this form.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace ostra::link {

// Value 0 to 63 in this order; "=" pads a final group.
inline constexpr char kMessageAlphabet[] =
    "<>ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz~[]&^|?@{}";

// ((n + 2) / 3) * 4 characters for n bytes, no line breaks.
QByteArray WireEncodeBytes(QByteArrayView bytes);
// Lenient, as peers expect: CR and LF where a group would begin are skipped, a character outside
// the alphabet counts as 0, and a short last group gives the bytes its characters can hold.
// Callers that must refuse such text ask WireTextProblem first.
QByteArray WireDecodeBytes(QByteArrayView text);

// The same around the UTF-8 bytes of a text.
QByteArray WireEncodeText(const QString& text);
QString WireDecodeText(QByteArrayView text);

// Why `text` is not clean wire text (a character outside the alphabet, a misplaced pad, a cut
// group); empty when it is.
QString WireTextProblem(QByteArrayView text);

}  // namespace ostra::link
