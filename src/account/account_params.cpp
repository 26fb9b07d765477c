/*
 * Builds the text forms of a parameter list. The lines go, unencoded and sorted, into the
 * signature. The extension's lines become one JSON object of string members and then Base64. The
 * signed lines are posted as a form body, with name and value encoded separately.
 */
#include "account/account_params.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>

#include "appendix/sign_text.h"
#include "ostra/build_config.h"

namespace ostra::account {
namespace {

// A JSON string literal with the standard escapes.
QString JsonString(const QString& text) {
    // Wrapping the text in a one-element array and cutting the two brackets leaves its quoted,
    // escaped literal: a"b becomes "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

}  // namespace

QString AccountSecret() {
    return QString::fromLatin1(build::kAccountSecret);
}

QString DefaultAccountHost() {
    return QString::fromUtf8(build::kAccountHost);
}

std::pair<QString, QString> SplitParam(const QString& line) {
    // The first "=" splits, so "a=b=c" gives name a and value "b=c".
    const qsizetype at = line.indexOf(u'=');
    if (at < 0)
        return {line, QString()};
    return {line.left(at), line.mid(at + 1)};
}

QString ParamsToJson(const QStringList& lines) {
    QStringList members;
    for (const QString& line : lines) {
        const auto [name, value] = SplitParam(line);
        members << JsonString(name) + u':' + JsonString(value);
    }
    return u'{' + members.join(u',') + u'}';
}

QString Base64Utf8(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QStringList SignParams(QStringList outer, const QString& secret) {
    // Whole lines are compared, so "a=2" sorts before "ab=1" because "=" is below "b". The stable
    // sort keeps lines that differ only in letter case in their given order.
    std::stable_sort(outer.begin(), outer.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // The secret follows the last line directly; the sign line itself is not signed.
    const QString sign = appendix::SignText(outer.join(u'&') + secret);
    outer << QStringLiteral("sign=") + sign;
    return outer;
}

QString UrlEncode(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QByteArray FormBody(const QStringList& lines) {
    QByteArrayList pairs;
    for (const QString& line : lines) {
        const auto [name, value] = SplitParam(line);
        pairs << QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return pairs.join('&');
}

}  // namespace ostra::account
