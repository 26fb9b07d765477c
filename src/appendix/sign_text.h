// The signature of list-service and account-service requests: lower-case hexadecimal MD5 of a
// text's 7-bit ASCII bytes, where a character outside ASCII counts as a question mark.
#pragma once

#include <QString>

namespace ostra::appendix {

QString SignText(const QString& text);
// The bytes SignText digests.
QByteArray SevenBitAscii(const QString& text);

}  // namespace ostra::appendix
