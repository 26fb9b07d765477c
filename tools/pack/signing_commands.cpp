// ostra-pack keygen, sign and publish: the operator's update-signing key pair, detached
// signatures, and a published folder's signed version file with the size and SHA-256 of every
// package in it (and of the launcher, when one is given).
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "appendix/update_signature.h"
#include "pack/arguments.h"
#include "pack/file_io.h"
#include "pack/pack_cli.h"
#include "pack/publish_extras.h"
#include "pack/publish_items.h"
#include "platform/sha256.h"

namespace ostra::pack {
namespace {

// The default version file name, used when --name is not given.
constexpr char kVersionFile[] = "mod_devo_version.txt";
constexpr char kSignatureSuffix[] = ".sig";

// The private key is written once, readable by its owner only; an existing key is never
// overwritten, since losing it means launchers that can no longer be updated.
bool WritePrivateKey(const QString& path, const QByteArray& text, QString* error) {
    if (QFileInfo::exists(path)) {
        *error = QStringLiteral("%1 exists already; not overwritten").arg(path);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves no partial key behind. The permissions are set before any key bytes are written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(text) != text.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// A read failure passes ReadWholeFile's message unchanged. Only a parse failure gets the key's
// path put in front of it.
std::optional<QByteArray> ReadPrivateKey(const QString& path, QString* error) {
    const auto text = ReadWholeFile(path, error);
    if (!text)
        return std::nullopt;
    auto key = appendix::ParsePrivateKeyFile(*text, error);
    if (!key)
        *error = path + QStringLiteral(": ") + *error;
    return key;
}

// Gives one package entry, for example {"size": 1024, "sha256": "<64 lowercase hex characters>"}.
// It fails when the path is not a regular file or cannot be hashed.
std::optional<QJsonObject> DigestEntry(const QString& path, QString* error) {
    const QFileInfo info(path);
    const auto sha = platform::FileSha256(path);
    if (!info.isFile() || !sha) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return std::nullopt;
    }
    return QJsonObject{{"size", info.size()}, {"sha256", QString::fromLatin1(sha->toHex())}};
}

// The version files (the client's and the kit's) and signatures beside the packages.
bool IsVersionOrSignature(const QString& file, const QString& versionFile) {
    // Skips the current --name file as well as the default one, so a custom name still leaves a
    // default-named file out. For example, with --name v.txt the files a.pak, a.pak.sig, v.txt and
    // mod_devo_version.txt yield only a.pak.
    return file == versionFile || file == QLatin1String(kVersionFile) ||
           file == u"mod_360version_32.txt" || file == u"mod_360version_64.txt" ||
           file.endsWith(QLatin1String(kSignatureSuffix));
}

// Signs `path` into `path`.sig.
bool SignFile(const QByteArray& key, const QString& path, QString* error) {
    const auto bytes = ReadWholeFile(path, error);
    if (!bytes)
        return false;
    // The signature covers the file's whole bytes as read here, so any later change to the file
    // invalidates it.
    const auto signature = appendix::SignUpdate(key, *bytes, error);
    return signature &&
           WriteWholeFile(path + QLatin1String(kSignatureSuffix), *signature, false, error);
}

}  // namespace

// Usage mistakes return kExitUsage; key generation or write failures return kExitFault.
int RunKeygen(const QStringList& args, Streams io) {
    auto fail = [&](const QString& message, int code = kExitUsage) {
        io.err.write("ostra-pack keygen: " + message.toUtf8() + "\n");
        return code;
    };
    Arguments a(args, {"-o"});
    if (!a.ok())
        return fail(a.error());
    // -o is required and nothing else may follow, because both output names are derived from its
    // value.
    if (!a.has("-o") || !a.positional().isEmpty())
        return fail(QStringLiteral("usage: keygen -o NAME (writes NAME.key and NAME.pub)"));
    QString error;
    const auto pair = appendix::GenerateUpdateKeyPair(&error);
    if (!pair)
        return fail(error, kExitFault);
    const QString name = a.value("-o");
    // The same bytes, with their trailing newline, go to NAME.pub and to stdout.
    const QByteArray publicText = appendix::FormatUpdateKey(pair->publicKey).toLatin1() + '\n';
    // The private key is written first and refuses to overwrite. An existing NAME.key therefore
    // stops the command before NAME.pub is touched.
    if (!WritePrivateKey(name + ".key", appendix::FormatPrivateKeyFile(pair->privateKey), &error) ||
        !WriteWholeFile(name + ".pub", publicText, false, &error))
        return fail(error, kExitFault);
    io.out.write(publicText);
    return kExitOk;
}

int RunSign(const QStringList& args, Streams io) {
    auto fail = [&](const QString& message, int code = kExitUsage) {
        io.err.write("ostra-pack sign: " + message.toUtf8() + "\n");
        return code;
    };
    Arguments a(args, {"--key"});
    if (!a.ok())
        return fail(a.error());
    // Exactly one file is signed per call. A key that cannot be read or parsed is reported as a
    // usage error, and a signing failure as a fault.
    if (!a.has("--key") || a.positional().size() != 1)
        return fail(QStringLiteral("usage: sign --key NAME.key FILE (writes FILE.sig)"));
    QString error;
    const auto key = ReadPrivateKey(a.value("--key"), &error);
    if (!key)
        return fail(error);
    if (!SignFile(*key, a.positional().first(), &error))
        return fail(error, kExitFault);
    return kExitOk;
}

int RunPublish(const QStringList& args, Streams io) {
    auto fail = [&](const QString& message, int code = kExitUsage) {
        io.err.write("ostra-pack publish: " + message.toUtf8() + "\n");
        return code;
    };
    // --check anywhere in the arguments hands the whole list to the checker before anything else
    // is parsed.
    if (args.contains(QStringLiteral("--check")))
        return RunPublishCheck(args, io);
    QStringList rest = args;
    QList<PublishItem> items;
    QString itemError;
    // The --item arguments are taken from a copy of the list, so only what remains reaches
    // Arguments below.
    if (!TakePublishItems(rest, &items, &itemError))
        return fail(itemError);
    Arguments a(rest, {"--key", "--version", "--launcher", "--name", "--game"});
    if (!a.ok())
        return fail(a.error());
    if (!a.has("--key") || !a.has("--version") || a.positional().size() != 1)
        return fail(
            QStringLiteral("usage: publish --key NAME.key --version V [--launcher FILE] "
                           "[--item PATH=FILE]... [--game NAME] [--name FILE] DIR\n"
                           "       publish --check DIR --key NAME.pub [--name FILE]"));
    const QString name = a.has("--name") ? a.value("--name") : QString::fromLatin1(kVersionFile);
    // Keeps the version file a plain name inside DIR: "../v.txt" fails on the slash and ".v" fails
    // on the leading dot.
    if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.'))
        return fail(QStringLiteral("--name must be a plain file name"));
    const QString version = a.value("--version").trimmed();
    if (version.isEmpty())
        return fail(QStringLiteral("--version must not be empty"));
    const QDir dir(a.positional().first());
    if (!dir.exists())
        return fail(QStringLiteral("%1 is not a folder").arg(dir.path()));
    QString error;
    // The key is read only after the arguments and folder are accepted, but before any file is
    // hashed.
    const auto key = ReadPrivateKey(a.value("--key"), &error);
    if (!key)
        return fail(error);

    // Every plain file of the folder is a package, but the version files and signatures.
    QJsonObject packages;
    // Only regular files directly in DIR, taken in name order; subfolders are not descended into.
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        if (IsVersionOrSignature(file.fileName(), name))
            continue;
        const auto entry = DigestEntry(file.filePath(), &error);
        if (!entry)
            return fail(error, kExitFault);
        packages.insert(file.fileName(), *entry);
    }
    QJsonObject root{{"version", version}, {"packages", packages}};
    if (a.has("--launcher")) {
        // The launcher argument is parsed here and again below for the stray list. A failure to
        // hash the launcher is a usage error, unlike a package's.
        const PublishItem launcher = LauncherArgument(a.value("--launcher"));
        if (launcher.destination.isEmpty())
            return fail(QStringLiteral("--launcher NAME=FILE: NAME must be a plain file name"));
        auto entry = DigestEntry(launcher.file, &error);
        if (!entry)
            return fail(error);
        // The published entry carries the name the launcher is fetched by, next to the size and
        // hash of the local file.
        entry->insert("file", launcher.destination);
        root.insert("launcher", *entry);
    }
    if (!items.isEmpty()) {
        QJsonObject member;
        if (!ItemsMember(items, &member, &error))
            return fail(error);
        root.insert("items", member);
    }
    if (a.has("--game")) {
        if (a.value("--game").isEmpty())
            return fail(QStringLiteral("--game must name the game (the launcher's sAppName)"));
        root.insert("game", a.value("--game"));
    }
    // The version file sits inside DIR, so IsVersionOrSignature keeps it and its .sig out of the
    // package list on a rerun.
    const QString path = dir.filePath(name);
    if (!WriteWholeFile(path, QJsonDocument(root).toJson(QJsonDocument::Indented), false, &error) ||
        !SignFile(*key, path, &error))
        return fail(error, kExitFault);
    // For example: "DIR/mod_devo_version.txt: version 1.2, 3 packages, 1 item and the launcher,
    // signed".
    io.out.write(
        QStringLiteral("%1: version %2, %3 packages%4%5, signed\n")
            .arg(path, version)
            .arg(packages.size())
            .arg(items.isEmpty() ? QString()
                                 : QStringLiteral(", %1 item%2")
                                       .arg(items.size())
                                       .arg(items.size() == 1 ? "" : "s"))
            .arg(root.contains("launcher") ? QStringLiteral(" and the launcher") : QString())
            .toUtf8());
    // Files signed under another name are fetched by that name, so they are no strays.
    QStringList fetched{name};
    const PublishItem launcher =
        a.has("--launcher") ? LauncherArgument(a.value("--launcher")) : PublishItem{};
    if (a.has("--launcher"))
        fetched << QFileInfo(launcher.file).fileName();
    for (const PublishItem& item : items)
        fetched << QFileInfo(item.file).fileName();
    // The warning goes to stderr and does not change the exit code.
    io.err.write(StrayFilesWarning(StrayFiles(dir, fetched)));
    if (a.has("--launcher")) {
        // This runs after the version file is already written and signed. A failure here returns
        // kExitFault with that signed file left in place.
        const QByteArray object = LauncherUpdateObject(launcher.file, &error, launcher.destination);
        if (object.isEmpty())
            return fail(error, kExitFault);
        io.out.write("Paste into the mod list, with the address of the launcher on your file "
                     "host:\n" + object);
    }
    return kExitOk;
}

}  // namespace ostra::pack
