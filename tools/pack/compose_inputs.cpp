/*
 * Prepares compose's inputs beside the record. It splits the account host out of the configuration
 * JSON and normalises it, and tests whether the build's fallback host is loopback. It turns a skin
 * file in text, binary or enciphered form into one component stream, runs the skin checker on that
 * stream, and vets the window icon. Each function reports through its return value and an error
 * string or problem list instead of exiting, so the command chooses the exit codes.
 */
#include "pack/compose_inputs.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include "appendix/skin_data.h"
#include "form_stream/form_stream_reader.h"
#include "form_stream/form_stream_writer.h"
#include "form_stream/form_text_parser.h"
#include "form_stream/resource_header.h"
#include "ostra/build_config.h"
#include "pack/file_io.h"

namespace ostra::pack {

QByteArray TakeOperatorMembers(const QByteArray& json, appendix::OperatorBlock& block,
                               QStringList& problems) {
    QJsonDocument doc = QJsonDocument::fromJson(json);
    // Text that is not a JSON object, or has no accountHost, is returned byte for byte, so the
    // parser's error offsets still point into the operator's file.
    if (!doc.isObject() || !doc.object().contains(QStringLiteral("accountHost")))
        return json;
    QJsonObject object = doc.object();
    // The member is taken out even when it is not a string, so it is reported once here and not
    // again as an unknown field.
    const QJsonValue host = object.take(QStringLiteral("accountHost"));
    if (!host.isString())
        problems << QStringLiteral("accountHost: must be a string");
    else
        block.accountHost = NormalisedAccountHost(host.toString());
    // The rest is written back compactly; it is still valid JSON, having just been parsed.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString NormalisedAccountHost(const QString& address) {
    QString host = address.trimmed();
    while (host.endsWith(u'/')) host.chop(1);
    return host;
}

bool BuildAccountHostIsLoopback() {
    const QString host = QUrl(QString::fromUtf8(build::kAccountHost)).host();
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::optional<QByteArray> SkinStreamOfFile(const QString& path, QString* error) {
    const auto file = ReadWholeFile(path, error);
    if (!file)
        return std::nullopt;
    // Files starting with the form signature or the other fixed prefix are taken as the binary
    // form and go to FormStreamFromFile; errors get the path prepended.
    if (file->startsWith(ui::kFormSignature) || file->startsWith("\xFF\x0A\x00")) {
        auto stream = ui::FormStreamFromFile(*file, error);
        if (!stream)
            *error = path + QStringLiteral(": ") + *error;
        return stream;
    }
    // A UTF-8 byte order mark is dropped before the text form is recognised.
    const QByteArray text = file->startsWith("\xEF\xBB\xBF") ? file->mid(3) : *file;
    // Only the first 64 bytes are lowercased and tested, so "OBJECT Form1: TForm1" and "inherited
    // ..." both count as text.
    const QByteArray head = text.left(64).trimmed().toLower();
    if (head.startsWith("object") || head.startsWith("inherited") || head.startsWith("inline")) {
        ui::FormTextError syntax;
        ui::FormParseOptions options;
        // Pictures named in the text are found relative to the text file's own folder.
        options.fileDir = QFileInfo(path).absolutePath();
        const auto tree = ui::ParseFormText(text, &syntax, options);
        if (!tree) {
            *error = path + QStringLiteral(": ") + syntax.ToString();
            return std::nullopt;
        }
        auto stream = ui::WriteFormStream(*tree, error);
        if (!stream)
            *error = path + QStringLiteral(": ") + *error;
        return stream;
    }
    // A skin block taken from another launcher: already enciphered.
    if (auto stream = appendix::DecodeSkinData(*file))
        return stream;
    *error = QStringLiteral(
                 "%1: neither a skin's text form (\"object ...\"), its binary form "
                 "(TPF0 or .dfm) nor an enciphered skin block")
                 .arg(path);
    return std::nullopt;
}

QStringList SkinCheckLines(const QByteArray& stream, bool* checked) {
    *checked = false;
    const SkinRenderer checker = SkinChecker();
    QTemporaryDir dir;
    QString error;
    // Without a checker, a temporary folder or a written copy of the stream, an empty list is
    // returned and the write error is dropped.
    if (!checker || !dir.isValid() ||
        !WriteWholeFile(dir.filePath(QStringLiteral("skin.bin")), stream, false, &error))
        return {};
    QByteArray none, out, err;
    // The checker runs on the temporary file with empty input; its output is captured, and its
    // error output is discarded.
    QBuffer in(&none), outBuffer(&out), errBuffer(&err);
    in.open(QIODevice::ReadOnly);
    outBuffer.open(QIODevice::WriteOnly);
    errBuffer.open(QIODevice::WriteOnly);
    const int code =
        checker({dir.filePath(QStringLiteral("skin.bin"))}, {in, outBuffer, errBuffer});
    // Any other exit code, a failing one included, counts as checked; the lines come from standard
    // output with blank lines dropped.
    if (code == kExitUsage)  // no windows to build the skin with: nothing was checked
        return {};
    *checked = true;
    QStringList lines;
    for (const QByteArray& line : out.split('\n'))
        if (!line.trimmed().isEmpty())
            lines << QString::fromUtf8(line);
    return lines;
}

std::optional<QByteArray> ReadIconPng(const QString& path, QString* error) {
    auto png = ReadWholeFile(path, error);
    if (!png)
        return std::nullopt;
    if (!appendix::LooksLikePng(*png)) {
        *error = QStringLiteral("--icon: %1 is not a PNG file").arg(path);
        return std::nullopt;
    }
    // The limit is inclusive: an icon of exactly kMaxOperatorIcon bytes is accepted.
    if (png->size() > appendix::kMaxOperatorIcon) {
        *error = QStringLiteral("--icon: %1 takes %2 bytes; a window icon may take at most %3")
                     .arg(path)
                     .arg(png->size())
                     .arg(appendix::kMaxOperatorIcon);
        return std::nullopt;
    }
    return png;
}

}  // namespace ostra::pack
