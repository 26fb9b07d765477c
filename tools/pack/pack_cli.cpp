/*
 * Dispatches on the first argument: each known command name hands the remaining words and the same
 * three streams to its Run function, and that function's exit code is returned unchanged. Help
 * prints the usage text to the output stream with exit 0; a missing or unknown command prints it
 * to the error stream with exit 2.
 */
#include "pack/pack_cli.h"

#include <QIODevice>

namespace ostra::pack {

namespace {

// The one usage text, shared by help and by the error path; its closing lines explain the names
// the codec options accept in place of a literal passphrase, key or password.
constexpr char kUsage[] =
    "usage: ostra-pack COMMAND ...\n"
    "  compose --image PROGRAM --config CONFIG.json [--skin SKIN] [--kit32 ZIP] [--kit64 ZIP]\n"
    "          [--update-key NAME.pub] [--account-host URL] [--icon PNG] -o OUT\n"
    "                                    (refuses what the launcher would refuse; SKIN is the\n"
    "                                    text or the binary form)\n"
    "  inspect LAUNCHER                                  (record, operator block, appendix)\n"
    "  doctor LAUNCHER [--deep] [--json]                 (checks the deployment it points at)\n"
    "  keygen -o NAME                                    (update-signing key: NAME.key, NAME.pub)\n"
    "  sign --key NAME.key FILE                          (detached signature FILE.sig)\n"
    "  publish --key NAME.key --version V [--launcher FILE] [--item PATH=FILE]... [--game NAME]\n"
    "          [--name FILE] DIR\n"
    "                                    (DIR/mod_devo_version.txt with every package's digest, "
    "signed)\n"
    "  publish --check DIR --key NAME.pub                (a published folder verified offline)\n"
    "  package --deb LAUNCHER [--name PKG] [--version V] [--icon PNG] [--maintainer TEXT] -o DIR\n"
    "                                    (DIR/PKG_V_amd64.deb: the launcher for players to install)\n"
    "  skin compile TEXT -o BIN                          (skin text form to the binary stream)\n"
    "  skin decompile BIN [--pictures DIR] [-o TEXT]     (binary stream or .dfm to text)\n"
    "  skin check SKIN                                   (what the launcher would skip)\n"
    "  skin render SKIN -o PNG [--form NAME] [--no-compositor]\n"
    "                                                    (the skin as the launcher shows it)\n"
    "  codec encrypt-bytes|decrypt-bytes --pass P        (raw bytes, stdin to stdout)\n"
    "  codec encrypt-string --pass P TEXT                (prints the Base64 line)\n"
    "  codec decrypt-string --pass P BASE64              (prints the text)\n"
    "  codec xxtea-encrypt|xxtea-decrypt --key K         (raw bytes, stdin to stdout)\n"
    "  codec sign TEXT                                   (MD5 hex of the 7-bit ASCII text)\n"
    "  codec wire-encode|wire-decode                     (raw bytes to wire text and back)\n"
    "  codec decode-message --password P TEXT            (the message header as JSON)\n"
    "  codec decode-launch BASE64                        (a client's launch record as JSON)\n"
    "  codec decode-env FILE                             (the JSON text of an env.json)\n"
    "  archive list FILE | archive extract FILE DEST [--flat]  (ZIP or RAR, as JSON lines)\n"
    "Passphrase names: long, launch, skin, config-outer, config-inner (the build's own values);\n"
    "any other text is the passphrase itself. Key name: launcher (the build's XXTEA key).\n"
    "Password name: default (the message coder's own); any other text is the password.\n";

}  // namespace

// Commands are compared case-sensitively, so "Compose" is unknown.
int RunPack(const QStringList& args, Streams io) {
    // value(0) gives an empty string when no arguments were passed, so an empty command falls
    // through every branch to the error path.
    const QString command = args.value(0);
    // The command word itself is dropped; each Run function sees only its own arguments.
    const QStringList rest = args.mid(1);
    if (command == u"compose")
        return RunCompose(rest, io);
    if (command == u"inspect")
        return RunInspect(rest, io);
    if (command == u"doctor")
        return RunDoctor(rest, io);
    if (command == u"keygen")
        return RunKeygen(rest, io);
    if (command == u"sign")
        return RunSign(rest, io);
    if (command == u"publish")
        return RunPublish(rest, io);
    if (command == u"package")
        return RunPackage(rest, io);
    if (command == u"codec")
        return RunCodec(rest, io);
    if (command == u"archive")
        return RunArchive(rest, io);
    if (command == u"skin")
        return RunSkin(rest, io);
    // Help is the only path that writes usage to the output stream and returns success.
    if (command == u"help" || command == u"--help" || command == u"-h") {
        io.out.write(kUsage);
        return kExitOk;
    }
    // With no command at all nothing comes before the usage; an unknown word is named first, for
    // example "ostra-pack: unknown command pakcage".
    io.err.write(command.isEmpty() ? QByteArray()
                                   : "ostra-pack: unknown command " + command.toUtf8() + "\n");
    io.err.write(kUsage);
    // Both a missing and an unknown command count as bad arguments.
    return kExitUsage;
}

}  // namespace ostra::pack
