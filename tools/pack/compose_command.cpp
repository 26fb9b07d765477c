// ostra-pack compose: program image + configuration + skin + kits -> launcher. What the
// launcher would refuse is refused here, before anything is written; what merely weakens the
// launcher is said as a warning.
#include <QIODevice>

#include <limits>

#include "appendix/appendix_writer.h"
#include "appendix/operator_block.h"
#include "appendix/record_check.h"
#include "appendix/skin_data.h"
#include "appendix/update_signature.h"
#include "ostra/build_config.h"
#include "pack/arguments.h"
#include "pack/compose_inputs.h"
#include "pack/config_json.h"
#include "pack/file_io.h"
#include "pack/pack_cli.h"

namespace ostra::pack {

// Parses the options, then reads and splits the configuration, applies the command-line overrides
// and the update key, and reads the image. Next it runs the launcher's own refusal check, then the
// skin, the kits and the size limit, and prints warnings. Only after every check has passed is the
// one output file written, so a refused configuration leaves nothing on disk.
int RunCompose(const QStringList& args, Streams io) {
    auto say = [&](const QString& message) {
        io.err.write("ostra-pack compose: " + message.toUtf8() + "\n");
    };
    // Problems with the command line or a missing file keep the usage code; content the launcher
    // could not use is passed kExitFault.
    auto fail = [&](const QString& message, int code = kExitUsage) {
        say(message);
        return code;
    };
    auto warn = [&](const QString& message) { say(QStringLiteral("warning: ") + message); };
    Arguments a(args, {"--image", "--config", "--skin", "--kit32", "--kit64", "--update-key",
                       "--account-host", "--icon", "-o"});
    if (!a.ok())
        return fail(a.error());
    if (!a.positional().isEmpty())
        return fail(QStringLiteral("unexpected argument %1").arg(a.positional().first()));
    if (!a.has("--image") || !a.has("--config") || !a.has("-o"))
        return fail(QStringLiteral("--image, --config and -o are required"));

    QString error;
    auto config = ReadWholeFile(a.value("--config"), &error);
    if (!config)
        return fail(error);
    appendix::LauncherParts parts;
    appendix::OperatorBlock block;
    QStringList problems;
    // accountHost is removed before ParseConfigJson, which would report it as an unknown field.
    // Problems from both steps are printed together, one line each, prefixed with the
    // configuration's path.
    const QByteArray recordJson = TakeOperatorMembers(*config, block, problems);
    if (!ParseConfigJson(recordJson, parts.record, problems) || !problems.isEmpty()) {
        for (const QString& p : problems) say(a.value("--config") + QStringLiteral(": ") + p);
        return kExitUsage;
    }
    // Applied after the configuration was read, so --account-host overrides an "accountHost"
    // member.
    if (a.has("--account-host"))
        block.accountHost = NormalisedAccountHost(a.value("--account-host"));
    if (a.has("--icon")) {
        auto png = ReadIconPng(a.value("--icon"), &error);
        if (!png)
            return fail(error, kExitFault);
        block.iconPng = *png;
    }
    if (a.has("--update-key")) {
        // The public half of the operator's key: from here on every update must be signed.
        auto text = ReadWholeFile(a.value("--update-key"), &error);
        if (!text)
            return fail(error);
        const auto key = appendix::ParsePublicKeyFile(*text, &error);
        if (!key)
            return fail(a.value("--update-key") + QStringLiteral(": ") + error);
        // --update-key replaces any sUpdateKey from the configuration. Without it, a configured
        // key is kept but must still parse.
        parts.record.sUpdateKey = appendix::FormatUpdateKey(*key);
    } else if (!parts.record.sUpdateKey.isEmpty() &&
               !appendix::ParseUpdateKey(parts.record.sUpdateKey)) {
        return fail(QStringLiteral("sUpdateKey: not \"ed25519:\" and Base64 of a 32-byte key"));
    }

    auto image = ReadWholeFile(a.value("--image"), &error);
    if (!image)
        return fail(error);
    parts.image = appendix::StripAppendix(*image);

    // The launcher's own check of its record: what it would refuse is never written.
    const QStringList refusals = appendix::RecordRefusals(parts.record, block.accountHost);
    // The refusals are checked against the account host after the --account-host override, so they
    // see what will be written.
    if (!refusals.isEmpty()) {
        for (const QString& r : refusals) say(a.value("--config") + QStringLiteral(": ") + r);
        return fail(QStringLiteral("nothing written: the launcher would refuse this configuration"),
                    kExitFault);
    }

    if (a.has("--skin")) {
        const auto stream = SkinStreamOfFile(a.value("--skin"), &error);
        if (!stream)
            return fail(QStringLiteral("--skin: ") + error, kExitFault);
        // Skin check lines are only warnings; the skin is encoded and written whether or not a
        // checker ran.
        bool checked = false;
        for (const QString& line : SkinCheckLines(*stream, &checked))
            warn(QStringLiteral("skin: ") + line);
        if (!checked)
            warn(
                QStringLiteral("skin: not checked (this ostra-pack was built without the "
                               "windows); run \"ostra-pack skin check\" where it can be"));
        parts.skinData = appendix::EncodeSkinData(*stream);
    }
    // Both kits are optional; a kit that is not given keeps the empty default in parts.
    for (auto [option, kit] : {std::pair{"--kit32", &parts.kit32}, {"--kit64", &parts.kit64}}) {
        if (!a.has(option))
            continue;
        auto bytes = ReadWholeFile(a.value(option), &error);
        if (!bytes)
            return fail(error);
        *kit = *bytes;
    }
    parts.operatorBlock = appendix::EncodeOperatorBlock(block);
    // The sum is kept in qint64 so it cannot overflow before the comparison. For example, a
    // 2,000,000,000-byte image with a 200,000,000-byte kit exceeds 2,147,483,647 and is refused.
    const qint64 total = qint64(parts.image.size()) + parts.operatorBlock.size() +
                         parts.skinData.size() + parts.kit32.size() + parts.kit64.size() +
                         appendix::kConfigBlockSize + 16;
    if (total > std::numeric_limits<qint32>::max())
        return fail(QStringLiteral("the launcher would exceed 2 GiB; its offsets are 32-bit"));

    // This warns only when neither the configuration nor --account-host gave a host and the
    // build's fallback host is loopback.
    if (block.accountHost.isEmpty() && BuildAccountHostIsLoopback())
        warn(QStringLiteral("no account host (--account-host or \"accountHost\"): logins go to "
                            "the build's %1, an address on the player's own machine")
                 .arg(QString::fromUtf8(build::kAccountHost)));
    if (parts.record.sUpdateKey.isEmpty())
        warn(QStringLiteral(
            "no --update-key: players will take updates unsigned, and such a launcher refuses "
            "runnable updates (the launcher itself, .exe and .sh files, files with the run bit) "
            "offered over plain http; publish those over https, or compose with --update-key"));
    // Everything refusable has been checked by now, so this is the only write the command makes.
    if (!WriteWholeFile(a.value("-o"), appendix::ComposeLauncher(parts), true, &error))
        return fail(error);
    return kExitOk;
}

}  // namespace ostra::pack
