// ostra-pack inspect: what a launcher carries, as JSON.
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>

#include "appendix/exe_appendix.h"
#include "appendix/skin_data.h"
#include "pack/arguments.h"
#include "pack/config_json.h"
#include "pack/pack_cli.h"

namespace ostra::pack {

int RunInspect(const QStringList& args, Streams io) {
    auto fail = [&](const QString& message) {
        io.err.write("ostra-pack inspect: " + message.toUtf8() + "\n");
        return kExitUsage;
    };
    Arguments a(args, {});
    if (!a.ok())
        return fail(a.error());
    if (a.positional().size() != 1)
        return fail(QStringLiteral("give one launcher file"));

    appendix::ExeAppendix file(a.positional().first());
    QString error;
    auto trailer = file.ReadTrailer(&error);
    if (!trailer)
        return fail(error);
    if (trailer->D3 != appendix::kTrailerMarker)
        return fail(QStringLiteral("%1 is not a composed launcher: no appendix trailer at its end")
                        .arg(file.path()));
    auto record = file.ReadConfigRecord(&error);
    if (!record)
        return fail(error);

    QJsonObject skin{{"offset", record->nSkinOffset}, {"size", record->nSkinSize}};
    if (record->nSkinSize > 0) {
        auto data = file.ReadSkinData(*record, &error);
        auto stream = data ? appendix::DecodeSkinData(*data) : std::nullopt;
        skin.insert("streamSize", stream ? QJsonValue(qint64(stream->size())) : QJsonValue());
    }
    QJsonObject result{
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
