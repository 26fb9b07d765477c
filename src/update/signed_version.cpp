#include "update/signed_version.h"

#include <QUrl>

#include "appendix/update_signature.h"
#include "platform/trace.h"

namespace ostra::update {
namespace {

// A version file is a few lines; its signature one.
constexpr qint64 kVersionFileBound = 1 << 20;

}  // namespace

std::optional<FileDigest> VersionCheck::DigestOf(const QString& name) const {
    if (!usable() || !published->packages.contains(name))
        return std::nullopt;
    return published->packages.value(name);
}

QString VersionCheck::NotCovered(const QString& name) const {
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

VersionCheck FetchPublishedVersion(platform::IHttpClient& http, const QString& url,
                                   const QString& updateKey) {
    VersionCheck check;
    check.keyed = appendix::NamesUpdateKey(updateKey);
    platform::HttpOptions options;
    options.maxBodyBytes = kVersionFileBound;
    const platform::HttpResult reply = http.Get(QUrl(url), options);
    if (!reply.ok || reply.body.isEmpty()) {
        platform::Trace(QStringLiteral("no version file at %1: %2").arg(url, reply.error));
        return check;
    }
    check.body = reply.body;
    check.published = ParsePublishedVersion(reply.body);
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
    }
    return check;
}

}  // namespace ostra::update
