// The parameter lists of account-service requests: lines "name=value", the extension's JSON and
// Base64 forms, the signature, and the form body they are posted as.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ostra::account {

// The signing secret of the build configuration.
QString AccountSecret();
// The account service's base address of the build configuration.
QString DefaultAccountHost();

// The text before the first "=" and the rest; a line without "=" is all name.
std::pair<QString, QString> SplitParam(const QString& line);

// One JSON object, a string member per line, in line order.
QString ParamsToJson(const QStringList& lines);
// Standard Base64 with padding, no line breaks, of the text's UTF-8 bytes.
QString Base64Utf8(const QString& text);

// The lines sorted ignoring letter case, then "sign=" and the digest of the sorted lines joined
// with "&" as they are (not encoded), followed by the secret.
QStringList SignParams(QStringList outer, const QString& secret = AccountSecret());

// Percent-encoding of the UTF-8 bytes outside the unreserved characters.
QString UrlEncode(const QString& text);
// application/x-www-form-urlencoded: name and value of every line percent-encoded, in order.
QByteArray FormBody(const QStringList& lines);

}  // namespace ostra::account
