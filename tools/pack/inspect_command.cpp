// ostra-pack inspect: what a launcher carries, as JSON, with a legend of the appendix's numbers
// so an operator can read it without the source.
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>

#include "appendix/exe_appendix.h"
#include "appendix/operator_block.h"
#include "appendix/skin_data.h"
#include "pack/arguments.h"
#include "pack/config_json.h"
#include "pack/pack_cli.h"

namespace ostra::pack {

// Reads the trailer, then the configuration record, then the skin and the operator block, and
// prints them as one indented JSON object with exit 0; any read failure stops with exit 2.
int RunInspect(const QStringList& args, Streams io) {
    auto fail = [&](const QString& message) {
        io.err.write("ostra-pack inspect: " + message.toUtf8() + "\n");
        return kExitUsage;
    };
    Arguments a(args, {});
    if (!a.ok())
        return fail(a.error());
    // Exactly one positional word is accepted: no path and two paths both fail.
    if (a.positional().size() != 1)
        return fail(QStringLiteral("give one launcher file"));

    appendix::ExeAppendix file(a.positional().first());
    QString error;
    auto trailer = file.ReadTrailer(&error);
    if (!trailer)
        return fail(error);
    // A trailer read can succeed on a file that was never composed; only the marker tells them
    // apart, so the record is read after it matches.
    if (trailer->D3 != appendix::kTrailerMarker)
        return fail(QStringLiteral("%1 is not a composed launcher: no appendix trailer at its end")
                        .arg(file.path()));
    auto record = file.ReadConfigRecord(&error);
    if (!record)
        return fail(error);

    QJsonObject skin{{"offset", record->nSkinOffset}, {"size", record->nSkinSize}};
    // With a zero size the skin object keeps only offset and size; otherwise a failed read or
    // decode leaves streamSize as JSON null instead of failing the command.
    if (record->nSkinSize > 0) {
        auto data = file.ReadSkinData(*record, &error);
        auto stream = data ? appendix::DecodeSkinData(*data) : std::nullopt;
        skin.insert("streamSize", stream ? QJsonValue(qint64(stream->size())) : QJsonValue());
    }
    const appendix::OperatorBlockRead op = appendix::ReadOperatorBlock(file);
    QJsonObject operatorBlock{{"present", op.present}};
    if (op.present) {
        operatorBlock.insert("version", qint64(appendix::kOperatorBlockVersion));
        // The block's offset is the image size D0, as the legend says; it is written only when a
        // block was found.
        operatorBlock.insert("offset", trailer->D0);
    }
    if (!op.error.isEmpty())
        operatorBlock.insert("error", op.error);
    // accountHost and iconPngSize are written whether or not a block was present.
    operatorBlock.insert("accountHost", op.block.accountHost);
    operatorBlock.insert("iconPngSize", qint64(op.block.iconPng.size()));
    operatorBlock.insert(
        "note", QStringLiteral("the operator's own settings beside the record; an empty "
                               "accountHost means the build's account service, no icon the "
                               "built-in one"));
    const QJsonObject legend{
        {"B",
         QStringLiteral("bytes after the trailer up to the end of the file: a signature's certificate "
         "table; 0 for an unsigned launcher")},
        {"D0",
         QStringLiteral("size of the program image before anything was appended; the operator block "
         "starts here")},
        {"D1", QStringLiteral("length of the 32-bit security-kit archive (0: none)")},
        {"D2", QStringLiteral("length of the 64-bit security-kit archive (0: none)")},
        {"D3", QStringLiteral("marker 99999999: the file ends in a launcher appendix")},
        {"skin",
         QStringLiteral("offset and size of the enciphered skin data; streamSize is the window "
         "description it inflates to")},
    };
    // QJsonObject keeps its keys sorted, so the printed order is alphabetical, not the order
    // written here; kits repeats D1 and D2 under readable names.
    QJsonObject result{
        {"operator", operatorBlock},
        {"legend", legend},
        {"trailer",
         QJsonObject{
             {"D0", trailer->D0}, {"D1", trailer->D1}, {"D2", trailer->D2}, {"D3", trailer->D3}}},
        {"B", file.FindAppendixEnd()},
        {"record", ConfigToJson(*record)},
        {"skin", skin},
        {"kits", QJsonObject{{"kit32", trailer->D1}, {"kit64", trailer->D2}}},
    };
    io.out.write(QJsonDocument(result).toJson(QJsonDocument::Indented));
    return kExitOk;
}

}  // namespace ostra::pack
