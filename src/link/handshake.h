// The handshake of the game link. Right after the connect the server sends a challenge: a token
// enciphered under key A, in wire text. The launcher answers with the twice-hashed token
// enciphered under key B. Both keys are stored enciphered in the build configuration; the server
// side lives here too, so the reference server checks answers exactly as they are made.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace ostra::link {

// A handshake read is taken whole as one frame: the read without its first and last byte
// (empty for a read of fewer than two bytes).
QByteArray ChallengeOfRead(QByteArrayView read);

// The answer payload to a challenge frame's content; nothing when the content cannot be
// opened (not wire text, not UTF-8, or the build's keys do not open).
std::optional<QByteArray> HandshakeAnswer(QByteArrayView frameContent);

// The server's side.
// A fresh unpredictable token: 32 upper-case hexadecimal digits.
QString NewHandshakeToken();
// The content of the challenge frame for `token`. Throws appendix::CodecError when the build's
// key A does not open.
QByteArray HandshakeChallenge(const QString& token);
// True when `answer` (the payload of the launcher's frame) answers the challenge of `token`.
bool CheckHandshakeAnswer(const QString& token, QByteArrayView answer);

}  // namespace ostra::link
