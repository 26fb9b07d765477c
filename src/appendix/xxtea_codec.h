// XXTEA over byte arrays with a trailing length word: the cipher of enciphered server lists and
// of the Unity client's environment file. Both mark the enciphered form with the same marker.
#pragma once

#include <QByteArray>

namespace ostra::appendix {

// Words of the data plus a length word, enciphered; empty in, empty out.
QByteArray XxteaEncrypt(const QByteArray& data, const QByteArray& key);
// The inverse; empty when the length word does not fit the data (wrong key, cut text).
QByteArray XxteaDecrypt(const QByteArray& data, const QByteArray& key);

// The launcher's key and the marker in front of an enciphered text (build configuration).
QByteArray LauncherXxteaKey();
QByteArray XxteaMarker();

}  // namespace ostra::appendix
