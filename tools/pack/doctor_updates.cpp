// Doctor's update steps: the version file and its signature against the launcher's key, every
// package and item it lists (reachable, of the signed size; with --deep of the signed SHA-256),
// the mod list's launcher update and update items against what is signed, and the account
// service.
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

#include "appendix/update_signature.h"
#include "catalogue/json_error_text.h"
#include "pack/doctor_walk.h"
#include "update/client_version.h"

namespace ostra::pack {
namespace {

// Appended directly to winURL, so that address must end where a file name can follow.
constexpr char kVersionFile[] = "mod_devo_version.txt";

struct Signed {
    // -1 when the version file gives no size; see SignedOf.
    qint64 size = 0;
    QString sha256;
};

// What the version file signs: packages by name, items by destination, the launcher.
struct SignedFiles {
    bool verified = false;  // signed by the launcher's key
    bool keyed = false;     // the launcher has a key: only what is signed is fetched
    // packages are keyed by file name, and items by the destination that ItemDestination builds
    // from an item's path and file.
    QMap<QString, Signed> packages, items;
    std::optional<std::pair<QString, Signed>> launcher;  // file name, digest
    QString game;
};

// A missing size becomes -1 and a missing sha256 an empty string. In deep mode FileCause then
// fetches without the signed bound.
Signed SignedOf(const QJsonObject& o) {
    return {o.value(u"size").toInteger(-1), o.value(u"sha256").toString()};
}

// Reachable, of the signed size; with --deep, of the signed digest (and MD5 when one is named).
QString FileCause(DoctorContext& c, const QUrl& url, const std::optional<Signed>& sign,
                  const QString& md5, QString* detail) {
    // Deep mode bounds the fetch by the signed size, or by 2^40 bytes when no usable size is
    // signed, so a longer file stops as soon as it passes the signed length. The size, the SHA-256
    // (compared in lower case) and the MD5 (case ignored) are then tested in that order, and each
    // failure names both values.
    if (c.deep) {
        const qint64 bound = sign && sign->size >= 0 ? sign->size : qint64(1) << 40;
        const DigestProbe got = FetchDigest(url, bound, c.limits);
        if (!got.ok)
            return got.cause;
        if (sign && got.size != sign->size)
            return QStringLiteral("%1 bytes, the version file signs %2")
                .arg(got.size)
                .arg(sign->size);
        if (sign && got.sha256 != sign->sha256.toLower())
            return QStringLiteral("SHA-256 %1 differs from the signed %2")
                .arg(got.sha256, sign->sha256);
        if (!md5.isEmpty() && got.md5.compare(md5, Qt::CaseInsensitive) != 0)
            return QStringLiteral("MD5 %1, the mod list says %2").arg(got.md5, md5);
        *detail = QStringLiteral("%1 bytes, SHA-256 %2").arg(got.size).arg(got.sha256);
        return {};
    }
    // Without --deep only the size is probed. An unknown size (-1) skips the comparison, and "as
    // signed" is appended whenever a signature exists. A signed size of 5000 against a server
    // reporting 4999 fails with "4999 bytes, the version file signs 5000".
    const SizeProbe got = ProbeSize(url, c.limits);
    if (!got.ok)
        return got.cause;
    if (sign && got.size >= 0 && got.size != sign->size)
        return QStringLiteral("%1 bytes, the version file signs %2").arg(got.size).arg(sign->size);
    *detail =
        got.size >= 0 ? QStringLiteral("%1 bytes").arg(got.size) : QStringLiteral("reachable");
    if (sign)
        *detail += QStringLiteral(", as signed");
    return {};
}

// Case is ignored, so "Setup.EXE" counts.
bool Runnable(const QString& name) {
    return name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".sh"), Qt::CaseInsensitive);
}

// Returns nothing, which ends CheckUpdates, only when the file cannot be fetched, is blank or is
// not JSON. A failed or skipped signature still returns the lists with verified false, so packages
// and items are checked all the same.
std::optional<SignedFiles> CheckVersionFile(DoctorContext& c, const QString& base) {
    const QString url = base + QLatin1String(kVersionFile);
    const QString what = QStringLiteral("version file %1").arg(url);
    const FetchResult file = FetchText(QUrl(url), c.limits);
    if (!file.ok || file.body.trimmed().isEmpty()) {
        c.report->Fail(what, file.ok ? QStringLiteral("empty") : file.cause);
        return std::nullopt;
    }
    if (const QString error = catalogue::JsonErrorText(file.body); !error.isEmpty()) {
        c.report->Fail(what, QStringLiteral("not JSON (%1)").arg(error));
        return std::nullopt;
    }
    const QJsonObject root = QJsonDocument::fromJson(file.body).object();
    const auto published = update::ParsePublishedVersion(file.body);
    SignedFiles files;
    // keyed comes from the launcher record alone, before any signature is fetched, and decides
    // what the later steps demand.
    files.keyed = appendix::NamesUpdateKey(c.record.sUpdateKey);
    for (auto it = published->packages.begin(); it != published->packages.end(); ++it)
        files.packages.insert(it.key(), {it->size, it->sha256});
    if (published->launcher)
        files.launcher =
            std::pair{published->launcher->file,
                      Signed{published->launcher->digest.size, published->launcher->digest.sha256}};
    const QJsonObject items = root.value(u"items").toObject();
    for (auto it = items.begin(); it != items.end(); ++it)
        files.items.insert(it.key(), SignedOf(it.value().toObject()));
    files.game = root.value(u"game").toString();
    // Malformed entries fail this check, but the lists already built are kept and returned.
    c.report->Check(what,
                    published->malformed.isEmpty()
                        ? QString()
                        : QStringLiteral("unusable size or digest for %1")
                              .arg(published->malformed.join(u", ")),
                    QStringLiteral("version %1, %2 packages, %3 items%4")
                        .arg(published->version)
                        .arg(files.packages.size())
                        .arg(files.items.size())
                        .arg(files.launcher ? QStringLiteral(", the launcher") : QString()));

    const QString sigWhat = QStringLiteral("signature %1.sig").arg(url);
    if (!files.keyed) {
        c.report->Pass(sigWhat, QStringLiteral("not checked: the launcher has no update key, so "
                                               "players take updates unsigned"));
        return files;
    }
    // The signature lives at the version file's URL plus ".sig". A broken key is reported before a
    // failed fetch, and both before verification.
    const auto key = appendix::ParseUpdateKey(c.record.sUpdateKey);
    const FetchResult sig = FetchText(QUrl(url + QStringLiteral(".sig")), c.limits);
    if (!key)
        c.report->Fail(sigWhat, QStringLiteral("the launcher's update key is broken"));
    else if (!sig.ok)
        c.report->Fail(sigWhat,
                       sig.cause + QStringLiteral(": the launcher fetches nothing unsigned"));
    else if (!appendix::VerifyUpdateSignature(*key, file.body, sig.body))
        c.report->Fail(sigWhat, QStringLiteral("does not verify with the launcher's key (signed "
                                               "with another key, or the file changed after "
                                               "signing): the launcher fetches no update"));
    else {
        files.verified = true;
        c.report->Pass(sigWhat, QStringLiteral("verified with the launcher's key"));
    }
    // Checked only when the version file names a game, which must equal sAppName exactly.
    if (!files.game.isEmpty())
        c.report->Check(
            QStringLiteral("game of the version file"),
            files.game == c.record.sAppName
                ? QString()
                : QStringLiteral("signed for \"%1\", this launcher is \"%2\" (sAppName)")
                      .arg(files.game, c.record.sAppName),
            files.game);
    return files;
}

// The full package is hyOstra3D.zip for game type vn25D and mod_devo.zip otherwise. It and the
// patch package are demanded even when unlisted. Their URLs are base + name + resVer with no
// separator added, while any other package is fetched at base + name.
void CheckPackages(DoctorContext& c, const QString& base, const SignedFiles& files) {
    const QString resVer = c.catalogue.FModinfo.resVer;
    const bool unity = c.gameType == u"vn25D";
    const QString full = unity ? QStringLiteral("hyOstra3D.zip") : QStringLiteral("mod_devo.zip");
    const QString patch = QStringLiteral("mod_devo_patch.zip");
    // The client packages a new player's launcher asks for, whether listed or not.
    for (const QString& name : {full, patch})
        if (!files.packages.contains(name))
            c.report->Fail(QStringLiteral("package %1").arg(name),
                           files.keyed ? QStringLiteral("not in the version file: a new player's "
                                                        "launcher asks for it and refuses it "
                                                        "unsigned")
                                       : QStringLiteral("not in the version file; a new player's "
                                                        "launcher asks for it at %1")
                                             .arg(QString(base + name + resVer)));
    for (auto it = files.packages.begin(); it != files.packages.end(); ++it) {
        const QString name = it.key();
        // The client packages carry the list's version suffix; other files are fetched bare.
        const QString url = base + name + ((name == full || name == patch) ? resVer : QString());
        QString detail;
        const QString cause = FileCause(c, QUrl(url), it.value(), {}, &detail);
        c.report->Check(QStringLiteral("package %1").arg(url), cause, detail);
    }
}

// Skipped when there is no update address. The rules run in order: md5 must be 32 upper-case hex
// digits, so a lower-case digest fails; plain http needs an update key; a signed launcher must
// carry the same file name; a key with no signed launcher fails. Otherwise the file is checked
// against the signature when there is one, and against md5 only when the update is not zipped.
void CheckLauncherUpdate(DoctorContext& c, const SignedFiles& files) {
    const auto& update = c.catalogue.FModinfo.launcherUpdate;
    if (!update || update->url.isEmpty())
        return;
    const QString what = QStringLiteral("launcher update %1").arg(update->url);
    static const QRegularExpression hex32(QStringLiteral("^[0-9A-F]{32}$"));
    if (!hex32.match(update->md5).hasMatch())
        return c.report->Fail(what, QStringLiteral("\"md5\" must be the new launcher's MD5 in 32 "
                                                   "upper-case hexadecimal digits, else every "
                                                   "start takes it again"));
    if (!files.keyed && QUrl(update->url).scheme() == u"http")
        return c.report->Fail(what, QStringLiteral("plain http and no update key in the launcher: "
                                                   "the launcher refuses it; serve it over https "
                                                   "or compose with --update-key"));
    std::optional<Signed> sign;
    if (files.launcher) {
        if (files.launcher->first != update->file)
            return c.report->Fail(what, QStringLiteral("\"file\" is \"%1\", the version file signs "
                                                       "\"%2\"")
                                            .arg(update->file, files.launcher->first));
        sign = files.launcher->second;
    } else if (files.keyed) {
        return c.report->Fail(what, QStringLiteral("the version file signs no launcher (publish "
                                                   "--launcher): the launcher refuses the update"));
    }
    QString detail;
    const QString cause =
        FileCause(c, QUrl(update->url), sign, update->zip ? QString() : update->md5, &detail);
    c.report->Check(what, cause, detail);
}

// Non-http sources get a pass and then a page fetch. For http items the signature is looked up by
// destination first, then by the URL's file name among the packages. With a key, a signature is
// mandatory; without one, a .exe or .sh over plain http fails.
void CheckUpdateItems(DoctorContext& c, const SignedFiles& files) {
    for (const catalogue::TUpdateItem& item : c.catalogue.FUpdateItems) {
        const QString destination = ItemDestination(item.FPath, item.FFileName);
        const QString what = QStringLiteral("update item %1 (%2)").arg(destination, item.FUrl);
        if (item.FUPKind != catalogue::dkHttp) {
            c.report->Pass(what,
                           QStringLiteral("a share or album source; only its page is checked"));
            const FetchResult page = FetchText(QUrl(item.FUrl), c.limits);
            if (!page.ok)
                c.report->Fail(what, page.cause);
            continue;
        }
        std::optional<Signed> sign;
        if (files.items.contains(destination))
            sign = files.items.value(destination);
        else if (const QString name = QUrl(item.FUrl).fileName(); files.packages.contains(name))
            sign = files.packages.value(name);
        if (!sign && files.keyed) {
            c.report->Fail(what, QStringLiteral("not signed in the version file (publish --item "
                                                "%1=FILE): the launcher refuses it")
                                     .arg(destination));
            continue;
        }
        if (!files.keyed && Runnable(item.FFileName) && QUrl(item.FUrl).scheme() == u"http") {
            c.report->Fail(what, QStringLiteral("a program over plain http and no update key: "
                                                "the launcher refuses it"));
            continue;
        }
        QString detail;
        const QString cause =
            FileCause(c, QUrl(item.FUrl), sign, item.FZip ? QString() : item.FCode, &detail);
        c.report->Check(what, cause, detail);
    }
}

}  // namespace

QString ItemDestination(const QString& path, const QString& file) {
    QString folder = QString(path).replace(u'\\', u'/');
    while (folder.startsWith(u'$') || folder.startsWith(u'.') || folder.startsWith(u'/'))
        folder.remove(0, 1);
    while (folder.endsWith(u'/')) folder.chop(1);
    return folder.isEmpty() ? file : folder + u'/' + file;
}

// Needs a loaded mod list and its winURL as the base for every package address. The version file
// comes first, and its signed lists then drive the packages, the launcher update and the update
// items in turn.
void CheckUpdates(DoctorContext& c) {
    if (!c.modListLoaded)
        return;
    QString base = c.catalogue.FModinfo.GetWinUrl();
    if (base.isEmpty()) {
        c.report->Fail(QStringLiteral("file host"),
                       QStringLiteral("the mod list names no download address "
                                      "(modData[0].winURL): no client can be installed"));
        return;
    }
    const std::optional<SignedFiles> files = CheckVersionFile(c, base);
    if (!files)
        return;
    CheckPackages(c, base, *files);
    CheckLauncherUpdate(c, *files);
    CheckUpdateItems(c, *files);
}

// Posts an empty form to accountHost + "/v1/login" and passes on any JSON object, since PostForm
// counts an error status with a body as an answer. The detail quotes its "msg", which is empty
// when absent.
void CheckAccountService(DoctorContext& c) {
    // An unsigned, empty login: a service answers it with its envelope ({"msg": ...}) and
    // changes nothing.
    const QString what = QStringLiteral("account service %1").arg(c.accountHost);
    const FetchResult reply =
        PostForm(QUrl(c.accountHost + QStringLiteral("/v1/login")), {}, c.limits);
    if (!reply.ok)
        return c.report->Fail(what, reply.cause);
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
    if (!doc.isObject())
        return c.report->Fail(what,
                              QStringLiteral("/v1/login answered HTTP %1 with no JSON object: "
                                             "players would see \"连接服务器失败.\"")
                                  .arg(reply.status));
    c.report->Pass(what, QStringLiteral("/v1/login answers (msg \"%1\")")
                             .arg(doc.object().value(u"msg").toString()));
}

}  // namespace ostra::pack
