// ostra-pack codec, the game link's part: the wire encoding both ways and the header of a
// message, so an operator can read what a game server and the launcher exchange.
#include <QIODevice>

#include "link/message_coder.h"
#include "link/wire_codec.h"
#include "pack/arguments.h"
#include "pack/pack_cli.h"
#include "platform/ansi_text.h"

namespace ostra::pack {
namespace {

QByteArray HeaderJson(const link::TDefaultMessage& m) {
    return QStringLiteral(R"({"Recog": %1, "Ident": %2, "Param": %3, "Tag": %4, "Series": %5})")
               .arg(m.Recog)
               .arg(m.Ident)
               .arg(m.Param)
               .arg(m.Tag)
               .arg(m.Series)
               .toLatin1() +
           "\n";
}

}  // namespace

std::optional<int> RunLinkCodec(const QString& op, const QStringList& args, Streams io) {
    if (op != u"wire-encode" && op != u"wire-decode" && op != u"decode-message")
        return std::nullopt;
    auto fail = [&](const QString& message) {
        io.err.write("ostra-pack codec: " + message.toUtf8() + "\n");
        return kExitUsage;
    };
    Arguments a(args, {"--password"});
    if (!a.ok())
        return fail(a.error());
    const QStringList& words = a.positional();

    if (op == u"wire-encode" || op == u"wire-decode") {
        if (a.has("--password") || !words.isEmpty())
            return fail(op + QStringLiteral(" takes no arguments and reads standard input"));
        const QByteArray input = io.in.readAll();
        if (op == u"wire-encode") {
            io.out.write(link::WireEncodeBytes(input) + "\n");
            return kExitOk;
        }
        // A line break ends the text of wire-encode; it stands where a group begins.
        if (const QString problem = link::WireTextProblem(input); !problem.isEmpty())
            return fail(problem);
        io.out.write(link::WireDecodeBytes(input));
        return kExitOk;
    }

    if (!a.has("--password") || words.size() != 1)
        return fail(QStringLiteral("decode-message takes --password P and one text"));
    // The header is the first 44 characters; a body may follow and is not read.
    // UTF-8, so that a character outside ASCII stays outside the alphabet.
    const QByteArray text = words[0].toUtf8();
    const QByteArray header = text.left(link::kEncodedMessageLength);
    if (header.size() < link::kEncodedMessageLength)
        return fail(QStringLiteral("a message header is %1 characters of wire text")
                        .arg(link::kEncodedMessageLength));
    if (const QString problem = link::WireTextProblem(header); !problem.isEmpty())
        return fail(problem);
    const QString pass = a.value("--password");
    link::TMessageCoder coder;
    coder.SetPassWord(pass == u"default" ? link::DefaultMessagePassword() : platform::ToAnsi(pass));
    io.out.write(HeaderJson(coder.DecodeMessage(header)));
    return kExitOk;
}

}  // namespace ostra::pack
