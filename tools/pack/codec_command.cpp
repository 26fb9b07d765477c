// ostra-pack codec: the launcher's codecs on the command line, so an operator can look inside
// every file the launcher reads or writes.
#include <QIODevice>

#include "appendix/passphrase_codec.h"
#include "appendix/sign_text.h"
#include "appendix/xxtea_codec.h"
#include "ostra/build_config.h"
#include "pack/arguments.h"
#include "pack/pack_cli.h"

namespace ostra::pack {
namespace {

// A few fixed names are turned into the launcher's own passphrases from the appendix or the build
// configuration. Any other text is used as the passphrase itself, so a literal passphrase spelled
// like one of these names cannot be given.
QString ResolvePassphrase(const QString& name) {
    if (name == u"long")
        return appendix::LongPassphrase();
    if (name == u"launch")
        return appendix::LaunchPassphrase();
    if (name == u"skin")
        return QLatin1String(build::kPassSkin);
    if (name == u"config-outer")
        return QLatin1String(build::kPassConfigOuter);
    if (name == u"config-inner")
        return QLatin1String(build::kPassConfigInner);
    return name;
}

// Only "launcher" names the launcher's key; any other text becomes the key as its UTF-8 bytes.
QByteArray ResolveXxteaKey(const QString& name) {
    return name == u"launcher" ? appendix::LauncherXxteaKey() : name.toUtf8();
}

}  // namespace

int RunCodec(const QStringList& args, Streams io) {
    // Every failure, codec errors included, goes to standard error with the command's prefix and
    // ends with the usage exit code.
    auto fail = [&](const QString& message) {
        io.err.write("ostra-pack codec: " + message.toUtf8() + "\n");
        return kExitUsage;
    };
    const QString op = args.value(0);
    // The link and launch codecs are tried first with the words after the operation; when either
    // returns a code, that code ends the command unchanged.
    if (std::optional<int> code = RunLinkCodec(op, args.mid(1), io))
        return *code;
    if (std::optional<int> code = RunLaunchCodec(op, args.mid(1), io))
        return *code;
    // Only --pass and --key take values here, so any other dash word ends with "unknown option".
    Arguments a(args.mid(1), {"--pass", "--key"});
    if (!a.ok())
        return fail(a.error());
    const QStringList& words = a.positional();
    auto needPass = [&] { return !a.has("--pass"); };

    try {
        if (op == u"encrypt-bytes" || op == u"decrypt-bytes") {
            if (needPass() || !words.isEmpty())
                return fail(op + QStringLiteral(" takes --pass P and reads standard input"));
            const QString pass = ResolvePassphrase(a.value("--pass"));
            // The byte operations read all of standard input at once and write their result with
            // no trailing newline. The string and sign operations add one.
            const QByteArray input = io.in.readAll();
            io.out.write(op == u"encrypt-bytes" ? appendix::EncryptBytesWithPass(input, pass)
                                                : appendix::DecryptBytesWithPass(input, pass));
            return kExitOk;
        }
        if (op == u"encrypt-string" || op == u"decrypt-string") {
            if (needPass() || words.size() != 1)
                return fail(op + QStringLiteral(" takes --pass P and one text"));
            const QString pass = ResolvePassphrase(a.value("--pass"));
            const QString result = op == u"encrypt-string"
                                       ? appendix::EncryptStringWithPass(words[0], pass)
                                       : appendix::DecryptStringWithPass(words[0], pass);
            io.out.write(result.toUtf8() + "\n");
            return kExitOk;
        }
        if (op == u"xxtea-encrypt" || op == u"xxtea-decrypt") {
            if (!a.has("--key") || !words.isEmpty())
                return fail(op + QStringLiteral(" takes --key K and reads standard input"));
            const QByteArray key = ResolveXxteaKey(a.value("--key"));
            const QByteArray input = io.in.readAll();
            io.out.write(op == u"xxtea-encrypt" ? appendix::XxteaEncrypt(input, key)
                                                : appendix::XxteaDecrypt(input, key));
            return kExitOk;
        }
        if (op == u"sign") {
            if (words.size() != 1)
                return fail(QStringLiteral("sign takes one text"));
            // The signature text is written as Latin-1, not UTF-8 like the string results.
            io.out.write(appendix::SignText(words[0]).toLatin1() + "\n");
            return kExitOk;
        }
    } catch (const appendix::CodecError& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    // This is reached only when no operation name matched, including an empty one.
    return fail(op.isEmpty() ? QStringLiteral("name an operation")
                             : QStringLiteral("unknown operation %1").arg(op));
}

}  // namespace ostra::pack
