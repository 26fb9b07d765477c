// ostra-pack codec, the game launch's part: the launch record of a client's command line and
// the environment file of a game directory, decoded, so an operator can check what a client
// is given.
#include <QIODevice>
#include <QJsonDocument>

#include "launch/environment_file.h"
#include "launch/launch_record.h"
#include "pack/pack_cli.h"

namespace ostra::pack {

std::optional<int> RunLaunchCodec(const QString& op, const QStringList& args, Streams io) {
    if (op != u"decode-launch" && op != u"decode-env")
        return std::nullopt;
    auto fail = [&](const QString& message) {
        io.err.write("ostra-pack codec: " + message.toUtf8() + "\n");
        return kExitUsage;
    };
    if (args.size() != 1)
        return fail(op == u"decode-launch" ? QStringLiteral("decode-launch takes one Base64 text")
                                           : QStringLiteral("decode-env takes one file"));
    QString error;
    if (op == u"decode-launch") {
        const std::optional<launch::TLaunchRecord> record =
            launch::DecodeLaunchRecord(args[0].trimmed(), &error);
        if (!record)
            return fail(error);
        io.out.write(QJsonDocument(launch::LaunchRecordToJson(*record)).toJson());
        return kExitOk;
    }
    // The text as the client reads it, member order and all.
    const std::optional<launch::TEnvironmentContent> env =
        launch::ReadEnvironmentFile(args[0], &error);
    if (!env)
        return fail(error);
    io.out.write(env->text.toUtf8() + "\n");
    return kExitOk;
}

}  // namespace ostra::pack
