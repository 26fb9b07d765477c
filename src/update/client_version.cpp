/*
 * Compares dotted version texts part by part as whole numbers of any length. It also reads the
 * published JSON document into its version and the digests of packages, items and the launcher.
 * The local version file is read and written in the ANSI code page with CRLF line ends.
 */
#include "update/client_version.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include "platform/ansi_text.h"
#include "platform/atomic_file.h"
#include "platform/sha256.h"

namespace ostra::update {
namespace {

// A part's digits without leading zeros ("" for zero); a part that is not a whole number
// counts 0. Kept as text so that parts of any length compare right.
QString PartDigits(const QString& part) {
    // "007" gives "7"; "0" and "x1" both give "" and so equal zero.
    const QString trimmed = part.trimmed();
    if (trimmed.isEmpty())
        return QString();
    for (const QChar c : trimmed)
        if (c < u'0' || c > u'9')
            return QString();
    qsizetype first = 0;
    while (first < trimmed.size() && trimmed[first] == u'0') ++first;
    return trimmed.mid(first);
}

// A longer digit string is the larger number, and equal lengths compare as text: "10" beats "9" on
// length.
int ComparePart(const QString& a, const QString& b) {
    const QString x = PartDigits(a), y = PartDigits(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    const int order = x.compare(y);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

}  // namespace

int CompareVersions(const QString& a, const QString& b) {
    const QStringList left = a.split(u'.');
    const QStringList right = b.split(u'.');
    // A missing part counts as zero, so "1.0" equals "1", while "1.10" is newer than "1.9".
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const int order = ComparePart(i < left.size() ? left[i] : QString(),
                                      i < right.size() ? right[i] : QString());
        if (order != 0)
            return order;
    }
    return 0;
}

bool CheckVersionNeedUpate(const QString& local, const QString& published) {
    // Without a local version an update is always needed.
    return local.isEmpty() || CompareVersions(local, published) < 0;
}

std::optional<QString> VersionOfText(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonValue version = doc.object().value(QStringLiteral("version"));
    // A numeric version comes back in its shortest form: 1.5 gives "1.5", not "1.500000".
    if (version.isDouble())
        return QString::number(version.toDouble(), 'f', QLocale::FloatingPointShortest);
    return version.toVariant().toString();
}

namespace {

std::optional<FileDigest> DigestOf(const QJsonValue& value) {
    const QJsonObject entry = value.toObject();
    const QJsonValue size = entry.value(QStringLiteral("size"));
    const QString sha = entry.value(QStringLiteral("sha256")).toString().trimmed();
    // Sizes beyond 2^53 do not survive a JSON number; no package is that big.
    if (!size.isDouble() || size.toDouble() < 0 || size.toDouble() > 9007199254740992.0 ||
        size.toDouble() != double(qint64(size.toDouble())) || !platform::IsSha256Hex(sha))
        return std::nullopt;
    return FileDigest{qint64(size.toDouble()), sha.toLower()};
}

}  // namespace

std::optional<PublishedVersion> ParsePublishedVersion(const QByteArray& text) {
    const std::optional<QString> version = VersionOfText(text);
    if (!version)
        return std::nullopt;
    PublishedVersion published;
    published.version = *version;
    // Parsed a second time; VersionOfText has already shown that the text is an object.
    const QJsonObject root = QJsonDocument::fromJson(text).object();
    const QJsonObject packages = root.value(QStringLiteral("packages")).toObject();
    for (auto it = packages.begin(); it != packages.end(); ++it) {
        // An entry failing DigestOf is named in malformed instead of being dropped; packages and
        // items share that list.
        if (const auto digest = DigestOf(it.value()))
            published.packages.insert(it.key(), *digest);
        else
            published.malformed << it.key();
    }
    // Only a launcher member that is present is checked; an unusable one adds "launcher" to
    // malformed.
    if (root.contains(QStringLiteral("launcher"))) {
        const QJsonObject launcher = root.value(QStringLiteral("launcher")).toObject();
        const QString file = launcher.value(QStringLiteral("file")).toString();
        const auto digest = DigestOf(launcher);
        if (digest && !file.isEmpty())
            published.launcher = LauncherDigest{file, *digest};
        else
            published.malformed << QStringLiteral("launcher");
    }
    const QJsonObject items = root.value(QStringLiteral("items")).toObject();
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (const auto digest = DigestOf(it.value()))
            published.items.insert(it.key(), *digest);
        else
            published.malformed << it.key();
    }
    published.game = root.value(QStringLiteral("game")).toString();
    return published;
}

std::optional<QString> VersionOfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The file is written in the ANSI code page; the version member itself is plain ASCII.
    return VersionOfText(platform::FromAnsi(file.readAll()).toUtf8());
}

bool WriteVersionFile(const QString& path, const QByteArray& body) {
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    // Any line end splits: "a\r\nb\n" gives "a", "b" and an empty last line.
    QStringList lines = QString::fromUtf8(body).split(lineEnd);
    // A final line end does not start another line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QByteArray text;
    // Each line is written back with CRLF, so the example becomes "a\r\nb\r\n"; an empty body
    // writes an empty file.
    for (const QString& line : lines) text += platform::ToAnsi(line) + "\r\n";
    return platform::WriteFileAtomically(path, text);
}

}  // namespace ostra::update
