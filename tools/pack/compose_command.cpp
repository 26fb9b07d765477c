// ostra-pack compose: program image + configuration + skin + kits -> launcher.
#include <QIODevice>

#include <limits>

#include "appendix/appendix_writer.h"
#include "appendix/skin_data.h"
#include "appendix/update_signature.h"
#include "pack/arguments.h"
#include "pack/config_json.h"
#include "pack/file_io.h"
#include "pack/pack_cli.h"

namespace ostra::pack {

int RunCompose(const QStringList& args, Streams io) {
    auto fail = [&](const QString& message) {
        io.err.write("ostra-pack compose: " + message.toUtf8() + "\n");
        return kExitUsage;
    };
    Arguments a(args,
                {"--image", "--config", "--skin", "--kit32", "--kit64", "--update-key", "-o"});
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
    QStringList problems;
    if (!ParseConfigJson(*config, parts.record, problems)) {
        for (const QString& p : problems)
            io.err.write("ostra-pack compose: " + a.value("--config").toUtf8() + ": " + p.toUtf8() +
                         "\n");
        return kExitUsage;
    }
    if (a.has("--update-key")) {
        // The public half of the operator's key: from here on every update must be signed.
        auto text = ReadWholeFile(a.value("--update-key"), &error);
        if (!text)
            return fail(error);
        const auto key = appendix::ParsePublicKeyFile(*text, &error);
        if (!key)
            return fail(a.value("--update-key") + QStringLiteral(": ") + error);
        parts.record.sUpdateKey = appendix::FormatUpdateKey(*key);
    } else if (!parts.record.sUpdateKey.isEmpty() &&
               !appendix::ParseUpdateKey(parts.record.sUpdateKey)) {
        return fail(QStringLiteral("sUpdateKey: not \"ed25519:\" and Base64 of a 32-byte key"));
    }
    auto image = ReadWholeFile(a.value("--image"), &error);
    if (!image)
        return fail(error);
    parts.image = appendix::StripAppendix(*image);
    if (a.has("--skin")) {
        auto skin = ReadWholeFile(a.value("--skin"), &error);
        if (!skin)
            return fail(error);
        parts.skinData = appendix::EncodeSkinData(*skin);
    }
    for (auto [option, kit] : {std::pair{"--kit32", &parts.kit32}, {"--kit64", &parts.kit64}}) {
        if (!a.has(option))
            continue;
        auto bytes = ReadWholeFile(a.value(option), &error);
        if (!bytes)
            return fail(error);
        *kit = *bytes;
    }
    const qint64 total = qint64(parts.image.size()) + parts.skinData.size() + parts.kit32.size() +
                         parts.kit64.size() + appendix::kConfigBlockSize + 16;
    if (total > std::numeric_limits<qint32>::max())
        return fail(QStringLiteral("the launcher would exceed 2 GiB; its offsets are 32-bit"));
    if (!WriteWholeFile(a.value("-o"), appendix::ComposeLauncher(parts), true, &error))
        return fail(error);
    return kExitOk;
}

}  // namespace ostra::pack
