/*
 * Fetches a published version file and, when the launcher carries an update key, also fetches its
 * detached ".sig" signature, then records the outcome in a VersionCheck. FetchPublishedVersion
 * reads both bodies up to a bound and parses the file. It then checks the key, the signature and
 * finally BrokenRule's game and downgrade rules, keeping only the first refusal. The NotCovered
 * queries read that result for each file. The ".newest" helpers keep a floor version beside the
 * local version file: BrokenRule reads it, and RaiseNewestSignedVersion only ever raises it.
 */
#include "update/signed_version.h"

#include <QFile>
#include <QUrl>

#include "appendix/update_signature.h"
#include "platform/atomic_file.h"
#include "platform/trace.h"

namespace ostra::update {
namespace {

// A version file is a few lines; its signature one.
constexpr qint64 kVersionFileBound = 1 << 20;

QString BrokenRule(const PublishedVersion& published, const SignedVersionRules& rules) {
    // An empty game name on either side skips this check.
    if (!published.game.isEmpty() && !rules.game.isEmpty() && published.game != rules.game) {
        platform::Trace(QStringLiteral("signed version file is for %1, not %2")
                            .arg(published.game, rules.game));
        return QStringLiteral("签名的版本文件属于另一个游戏（%1）").arg(published.game);
    }
    // The floor is the newer of the kept version and the installed file's version: kept 1.2 and
    // installed 1.3 give 1.3.
    QString newest = NewestSignedVersion(rules.newestPath);
    if (!rules.installedPath.isEmpty() && QFile::exists(rules.installedPath)) {
        const QString installed = VersionOfFile(rules.installedPath).value_or(QString());
        if (!installed.isEmpty() && (newest.isEmpty() || CompareVersions(installed, newest) > 0))
            newest = installed;
    }
    // Only a strictly older version is refused; one equal to the floor passes.
    if (!newest.isEmpty() && CompareVersions(published.version, newest) < 0) {
        platform::Trace(QStringLiteral("signed version %1 is older than the installed %2")
                            .arg(published.version, newest));
        return QStringLiteral("签名的版本 %1 比已安装的版本 %2 旧，不能回退")
            .arg(published.version, newest);
    }
    return QString();
}

}  // namespace

std::optional<FileDigest> VersionCheck::DigestOf(const QString& name) const {
    // A refused or unparsed file gives no digest for any name.
    if (!usable() || !published->packages.contains(name))
        return std::nullopt;
    return published->packages.value(name);
}

QString VersionCheck::NotCovered(const QString& name) const {
    // Without a key every name passes. With a key, a refusal outranks a missing entry, so an
    // unverified file reports that same refusal for every name.
    if (!keyed)
        return QString();
    if (!refusal.isEmpty())
        return refusal;
    if (!published)
        return QStringLiteral("取不到签名的版本文件，%1 未经验证").arg(name);
    if (!published->packages.contains(name))
        return QStringLiteral("%1 不在签名的版本文件中").arg(name);
    return QString();
}

QString VersionCheck::NotCoveredItem(const QString& destination) const {
    if (!keyed)
        return QString();
    if (!refusal.isEmpty())
        return refusal;
    if (!published)
        return QStringLiteral("取不到签名的版本文件，%1 未经验证").arg(destination);
    // Malformed entries are checked before the item list, so an entry that is listed but
    // unreadable gets its own message.
    if (published->malformed.contains(destination))
        return QStringLiteral("%1 的大小或摘要无法识别").arg(destination);
    if (!published->items.contains(destination))
        return QStringLiteral("%1 不在签名的版本文件中").arg(destination);
    return QString();
}

VersionCheck FetchPublishedVersion(platform::IHttpClient& http, const QString& url,
                                   const QString& updateKey, const SignedVersionRules& rules) {
    VersionCheck check;
    check.keyed = appendix::NamesUpdateKey(updateKey);
    platform::HttpOptions options;
    options.maxBodyBytes = kVersionFileBound;
    const platform::HttpResult reply = http.Get(QUrl(url), options);
    // On a failed fetch, keyed is set but published and refusal stay empty, so NotCovered reports
    // that the version file could not be had.
    if (!reply.ok || reply.body.isEmpty()) {
        platform::Trace(QStringLiteral("no version file at %1: %2").arg(url, reply.error));
        return check;
    }
    check.body = reply.body;
    check.published = ParsePublishedVersion(reply.body);
    // A file that is not JSON still goes through the signature check, so it can still carry a
    // refusal.
    if (!check.published)
        platform::Trace(QStringLiteral("version file at %1 is not JSON").arg(url));
    if (!check.keyed)
        return check;

    const std::optional<QByteArray> key = appendix::ParseUpdateKey(updateKey);
    if (!key) {
        check.refusal = QStringLiteral("登录器中的更新公钥无效");
        return check;
    }
    const QString sigUrl = url + QLatin1String(kSignatureSuffix);
    const platform::HttpResult signature = http.Get(QUrl(sigUrl), options);
    if (!signature.ok) {
        platform::Trace(QStringLiteral("no signature at %1: %2").arg(sigUrl, signature.error));
        check.refusal = QStringLiteral("版本文件没有签名");
    } else if (!appendix::VerifyUpdateSignature(*key, reply.body, signature.body)) {
        check.refusal = QStringLiteral("版本文件的签名不符");
    } else if (check.published) {
        check.refusal = BrokenRule(*check.published, rules);
    }
    return check;
}

QString NewestSignedPath(const QString& versionFile) {
    QString path = versionFile;
    // Case-insensitive: v.TXT becomes v.newest, while v.json becomes v.json.newest.
    if (path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        path.chop(4);
    return path + QStringLiteral(".newest");
}

QString NewestSignedVersion(const QString& newestPath) {
    QFile file(newestPath);
    if (newestPath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.read(4096)).trimmed();
}

bool RaiseNewestSignedVersion(const QString& newestPath, const QString& version) {
    const QString kept = NewestSignedVersion(newestPath);
    // Returns true without writing when the version is blank or the kept one is equal or newer:
    // kept 2.0 and offered 1.9 leave the file as it is.
    if (version.trimmed().isEmpty() || (!kept.isEmpty() && CompareVersions(kept, version) >= 0))
        return true;
    // The atomic write leaves either the old floor or the new one on disk, never a partial one.
    return platform::WriteFileAtomically(newestPath, version.trimmed().toUtf8() + '\n');
}

}  // namespace ostra::update
