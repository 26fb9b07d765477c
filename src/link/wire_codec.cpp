/*
 * Converts bytes to and from a base64-style text over the 64-character kMessageAlphabet, with "="
 * padding. Encoding packs each 3 bytes into 4 characters. Decoding reverses this leniently, while
 * WireTextProblem is the strict check, which the handshake runs before decoding. The text forms
 * wrap UTF-8 around the byte forms.
 */
#include "link/wire_codec.h"

#include <array>

namespace ostra::link {
namespace {

constexpr char kPad = '=';

// Alphabet value of each byte, -1 outside the alphabet.
constexpr std::array<int, 256> MakeValues() {
    std::array<int, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kMessageAlphabet[i])] = i;
    return values;
}
constexpr std::array<int, 256> kValues = MakeValues();

int ValueOf(char c) {
    int v = kValues[static_cast<unsigned char>(c)];
    // Decoding maps any character outside the alphabet to 0 instead of failing; only
    // WireTextProblem reports such characters.
    return v < 0 ? 0 : v;
}

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

QByteArray WireEncodeBytes(QByteArrayView bytes) {
    const qsizetype n = bytes.size();
    QByteArray out;
    out.reserve((n + 2) / 3 * 4);
    auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    qsizetype i = 0;
    // Each full group of three bytes is 24 bits, split high bits first into four 6-bit alphabet
    // indices.
    for (; i + 2 < n; i += 3) {
        const unsigned b0 = at(i), b1 = at(i + 1), b2 = at(i + 2);
        out += kMessageAlphabet[b0 >> 2];
        out += kMessageAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out += kMessageAlphabet[((b1 & 15) << 2) | (b2 >> 6)];
        out += kMessageAlphabet[b2 & 63];
    }
    // Two leftover bytes give three characters and "=", one leftover byte gives two characters and
    // "==". So 32 bytes make ten full groups and one padded group: 44 characters.
    if (n - i == 2) {
        const unsigned b0 = at(i), b1 = at(i + 1);
        out += kMessageAlphabet[b0 >> 2];
        out += kMessageAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out += kMessageAlphabet[(b1 & 15) << 2];
        out += kPad;
    } else if (n - i == 1) {
        const unsigned b0 = at(i);
        out += kMessageAlphabet[b0 >> 2];
        out += kMessageAlphabet[(b0 & 3) << 4];
        out += kPad;
        out += kPad;
    }
    return out;
}

QByteArray WireDecodeBytes(QByteArrayView text) {
    const qsizetype n = text.size();
    QByteArray out;
    out.reserve(n / 4 * 3);
    qsizetype i = 0;
    while (i < n) {
        // Line breaks are skipped only where a group starts; inside a group they are read as
        // characters.
        if (IsLineBreak(text[i])) {
            ++i;
            continue;
        }
        // A group cut short by the end of the text reads as padded there.
        auto charAt = [&](qsizetype k) { return i + k < n ? text[i + k] : kPad; };
        if (i + 1 >= n)
            break;  // one lone character holds no whole byte
        const char c2 = charAt(2), c3 = charAt(3);
        const unsigned x0 = ValueOf(text[i]), x1 = ValueOf(text[i + 1]);
        i += 4;
        out += char((x0 << 2) | (x1 >> 4));
        // "xx==" yields one byte and "xxx=" two; a pad in third place ends the group whatever the
        // fourth character is.
        if (c2 == kPad)
            continue;
        const unsigned x2 = ValueOf(c2);
        out += char(((x1 & 15) << 4) | (x2 >> 2));
        if (c3 == kPad)
            continue;
        out += char(((x2 & 3) << 6) | ValueOf(c3));
    }
    return out;
}

QByteArray WireEncodeText(const QString& text) {
    return WireEncodeBytes(text.toUtf8());
}

QString WireDecodeText(QByteArrayView text) {
    return QString::fromUtf8(WireDecodeBytes(text));
}

QString WireTextProblem(QByteArrayView text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (IsLineBreak(text[i])) {
            ++i;
            continue;
        }
        // Unlike decoding, a short final group is an error here, so "abc" fails while
        // WireDecodeBytes returns two bytes for it.
        if (n - i < 4)
            return QStringLiteral("the text ends inside a group of four characters (offset %1)")
                .arg(i);
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // "=" may stand third and fourth ("xx==") or fourth alone ("xxx=").
            const bool padOk = c == kPad && (k == 3 || (k == 2 && text[i + 3] == kPad));
            if (kValues[static_cast<unsigned char>(c)] < 0 && !padOk)
                return QStringLiteral("character 0x%1 at offset %2 is not wire text")
                    .arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'))
                    .arg(i + k);
        }
        i += 4;
    }
    // An empty result means the whole text is valid, and an empty input counts as valid.
    return {};
}

}  // namespace ostra::link
