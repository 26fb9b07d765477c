/*
 * Backs publish's extra output and its offline --check mode. StrayFiles compares a folder's files
 * with the fixed names a launcher fetches plus names supplied by the caller, and StrayFilesWarning
 * turns the result into warning lines. LauncherUpdateObject hashes a launcher file with MD5 into a
 * JSON member to paste. RunPublishCheck loads the public key and verifies the version file's
 * signature. It then compares each package, item and launcher the file lists with the folder's
 * files by size and SHA-256, collecting results in a DoctorReport whose failure count picks the
 * exit code.
 */
#include "pack/publish_extras.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "appendix/update_signature.h"
#include "catalogue/json_error_text.h"
#include "pack/arguments.h"
#include "pack/doctor_report.h"
#include "pack/file_io.h"
#include "platform/sha256.h"
#include "update/client_version.h"

namespace ostra::pack {
namespace {

// Every name a launcher asks the file host for (besides the mod list's own addresses).
const QStringList& FetchedNames() {
    // Built once on first use and shared by every StrayFiles call.
    static const QStringList names{
        QStringLiteral("mod_devo.zip"),          QStringLiteral("hyOstra3D.zip"),
        QStringLiteral("mod_devo_patch.zip"),    QStringLiteral("mod_devo_version.txt"),
        QStringLiteral("mod_360version_32.txt"), QStringLiteral("mod_360version_64.txt"),
        QStringLiteral("360compkill_32.zip"),    QStringLiteral("360compkill_64.zip")};
    return names;
}

std::optional<QByteArray> FileMd5(const QString& path) {
    QFile file(path);
    QCryptographicHash md5(QCryptographicHash::Md5);
    // nullopt when the file cannot be opened or read to its end.
    if (!file.open(QIODevice::ReadOnly) || !md5.addData(&file))
        return std::nullopt;
    // Upper-case hex, 32 digits, the form the launcher compares.
    return md5.result().toHex().toUpper();
}

}  // namespace

QStringList StrayFiles(const QDir& dir, const QStringList& alsoFetched) {
    QStringList strays;
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name)) {
        QString name = file.fileName();
        // "X.sig" is judged by X, so the signature of a fetched file is not a stray; an unmatched
        // one is still reported under its full name.
        if (name.endsWith(u".sig"))
            name.chop(4);
        if (!FetchedNames().contains(name) && !alsoFetched.contains(name))
            strays << file.fileName();
    }
    return strays;
}

QByteArray StrayFilesWarning(const QStringList& strays) {
    QByteArray out;
    // One line per stray; an empty list gives empty output.
    for (const QString& name : strays)
        out += QStringLiteral(
                   "ostra-pack publish: warning: %1: no launcher asks for a file of "
                   "this name (client packages are mod_devo.zip, hyOstra3D.zip and "
                   "mod_devo_patch.zip; an update item is fetched from the address "
                   "its mod-list entry gives)\n")
                   .arg(name)
                   .toUtf8();
    return out;
}

QByteArray LauncherUpdateObject(const QString& launcher, QString* error,
                                const QString& installedAs) {
    const auto md5 = FileMd5(launcher);
    if (!md5) {
        *error = QStringLiteral("cannot read %1").arg(launcher);
        return {};
    }
    const QString name = QFileInfo(launcher).fileName();
    // The address is a placeholder for the operator to fill in. "file" is installedAs when given,
    // otherwise the launcher file's own name.
    const QJsonObject object{{"url", QString(QStringLiteral("https://YOUR-FILE-HOST/") + name)},
                             {"file", installedAs.isEmpty() ? name : installedAs},
                             {"md5", QString::fromLatin1(*md5)},
                             {"zip", false},
                             {"kind", QStringLiteral("http")}};
    // Only a member ("key": object), not a whole JSON document, so it can be pasted into the mod
    // list's top-level object.
    return "\"launcherUpdate\": " + QJsonDocument(object).toJson(QJsonDocument::Indented);
}

int RunPublishCheck(const QStringList& args, Streams io) {
    auto usage = [&](const QString& message) {
        io.err.write("ostra-pack publish --check: " + message.toUtf8() +
                     "\nusage: ostra-pack publish --check DIR --key NAME.pub [--name FILE]\n");
        return kExitUsage;
    };
    Arguments a(args, {"--check", "--key", "--name"});
    if (!a.ok())
        return usage(a.error());
    // DIR is taken only as --check's value; any bare argument is refused.
    if (!a.has("--key") || !a.positional().isEmpty())
        return usage(QStringLiteral("--check DIR and --key NAME.pub are required"));
    const QDir dir(a.value("--check"));
    if (!dir.exists())
        return usage(QStringLiteral("%1 is not a folder").arg(dir.path()));
    QString error;
    // A failure to read the key file and a failure to parse it both land in `error`, and both
    // count as usage errors rather than faults.
    const auto keyText = ReadWholeFile(a.value("--key"), &error);
    const auto key = keyText ? appendix::ParsePublicKeyFile(*keyText, &error) : std::nullopt;
    if (!key)
        return usage(a.value("--key") + QStringLiteral(": ") + error);
    const QString name =
        a.has("--name") ? a.value("--name") : QStringLiteral("mod_devo_version.txt");

    DoctorReport report;
    const QString path = dir.filePath(name);
    const auto text = ReadWholeFile(path, &error);
    // The two reads share `error`, but the text is not used afterwards: a missing file is reported
    // by name below.
    const auto signature = ReadWholeFile(path + QStringLiteral(".sig"), &error);
    // The signature is verified only when both the version file and its .sig exist.
    if (!text) {
        report.Fail(name, QStringLiteral("missing"));
    } else if (!signature) {
        report.Fail(name + QStringLiteral(".sig"), QStringLiteral("missing"));
    } else {
        // Check gets an empty text when the signature verifies and the failure text otherwise.
        report.Check(name + QStringLiteral(".sig"),
                     appendix::VerifyUpdateSignature(*key, *text, *signature)
                         ? QString()
                         : QStringLiteral("does not verify with %1").arg(a.value("--key")),
                     QStringLiteral("verified"));
    }
    // The JSON is still checked when the signature fails, so one run reports both faults.
    const QString jsonError = text ? catalogue::JsonErrorText(*text) : QString();
    if (text && !jsonError.isEmpty())
        report.Fail(name, QStringLiteral("not JSON (%1)").arg(jsonError));
    if (text && jsonError.isEmpty()) {
        const QJsonObject root = QJsonDocument::fromJson(*text).object();
        // Packages by name in the folder; items by their destination below it; the launcher
        // when its file lies there too.
        const auto check = [&](const QString& label, const QString& file,
                               const QJsonObject& entry) {
            const QFileInfo info(dir.filePath(file));
            if (!info.isFile())
                return report.Fail(label, QStringLiteral("not in %1").arg(dir.path()));
            const auto sha = platform::FileSha256(info.filePath());
            // A missing size reads as -1, which no real file size matches.
            const qint64 size = entry.value(u"size").toInteger(-1);
            // Lower-cased to match toHex's lower-case digits; a missing sha256 reads as empty and
            // never matches.
            const QString sha256 = entry.value(u"sha256").toString().toLower();
            // The size is compared first, so a file of the wrong length is reported by its byte
            // counts rather than a hash mismatch.
            if (info.size() != size)
                return report.Fail(
                    label, QStringLiteral("%1 bytes, signed %2").arg(info.size()).arg(size));
            if (!sha || QString::fromLatin1(sha->toHex()) != sha256)
                return report.Fail(label, QStringLiteral("SHA-256 differs from the signed one"));
            report.Pass(label, QStringLiteral("%1 bytes, as signed").arg(size));
        };
        const QJsonObject packages = root.value(u"packages").toObject();
        // A package's key is its file name in the folder, so a listed package that is absent
        // fails.
        for (auto it = packages.begin(); it != packages.end(); ++it)
            check(QStringLiteral("package ") + it.key(), it.key(), it.value().toObject());
        const QJsonObject items = root.value(u"items").toObject();
        // Items may be shipped elsewhere: an item whose file is absent passes, and one that is
        // present must match.
        for (auto it = items.begin(); it != items.end(); ++it)
            if (QFileInfo(dir.filePath(it.key())).isFile())
                check(QStringLiteral("item ") + it.key(), it.key(), it.value().toObject());
            else
                report.Pass(QStringLiteral("item ") + it.key(),
                            QStringLiteral("signed; its file is not in the folder"));
        const QJsonObject launcher = root.value(u"launcher").toObject();
        const QString file = launcher.value(u"file").toString();
        // The launcher is checked only when the list names a file and that file lies in the
        // folder.
        if (!file.isEmpty() && QFileInfo(dir.filePath(file)).isFile())
            check(QStringLiteral("launcher ") + file, file, launcher);
        // The version file and the launcher's file are not treated as strays, and neither are
        // listed packages or any .sig file. What remains is only reported, never failed.
        for (const QString& stray : StrayFiles(dir, {name, file}))
            if (!packages.contains(stray) && !stray.endsWith(u".sig"))
                report.Pass(QStringLiteral("unsigned file ") + stray,
                            QStringLiteral("not listed; no launcher asks for it"));
    }
    report.WriteText(io.out);
    // Any single failure gives the fault exit; passes alone give 0.
    return report.failed() == 0 ? kExitOk : kExitFault;
}

}  // namespace ostra::pack
