/*
 * Reads skin trees from three sources: the block appended to the running executable, a file in
 * binary, text or enciphered form, and the default skin compiled into the program. Reading goes
 * from block to deciphered zlib stream to form stream to component tree. DecodeSkin turns any
 * failure on that path into a report that carries only the error, and otherwise hands the tree to
 * BuildSkin.
 */
#include "ui/skin/skin_loader.h"

#include <QFile>

#include "appendix/exe_appendix.h"
#include "appendix/skin_data.h"
#include "form_stream/form_stream_reader.h"
#include "form_stream/form_text_parser.h"
#include "form_stream/resource_header.h"
#include "platform/trace.h"

namespace ostra::ui {

QByteArray ReadSkinBlock() {
    appendix::ExeAppendix& exe = appendix::RunningExecutable();
    QString error;
    const auto record = exe.ReadConfigRecord(&error);
    // The skin data is read only if the config record was read; either failure leaves its reason
    // in error, which is traced before an empty block is returned.
    std::optional<QByteArray> block = record ? exe.ReadSkinData(*record, &error) : std::nullopt;
    if (!block) {
        platform::Trace(QStringLiteral("skin block not read: %1").arg(error));
        return {};
    }
    return *block;
}

std::optional<FormObject> DecodeSkinTree(const QByteArray& skinBlock, QString* error) {
    // error is written on failure without a null check, so callers must pass a valid pointer.
    if (skinBlock.isEmpty()) {
        *error = QStringLiteral("the launcher carries no skin");
        return std::nullopt;
    }
    const auto stream = appendix::DecodeSkinData(skinBlock);
    if (!stream) {
        *error = QStringLiteral("the skin block does not decipher to a complete zlib stream");
        return std::nullopt;
    }
    return ReadFormStream(*stream, error);
}

SkinBuildReport DecodeSkin(TuCustomForm& form, const QByteArray& skinBlock) {
    QString error;
    const auto tree = DecodeSkinTree(skinBlock, &error);
    if (!tree) {
        SkinBuildReport report;
        // Nothing is created in this case, so created stays 0 and both note lists stay empty.
        report.error = error;
        return report;
    }
    return BuildSkin(*tree, form);
}

std::optional<FormObject> SkinTreeFromFile(const QByteArray& file, QString* error,
                                           const QString& textDir) {
    // A binary form stream is recognised by its leading bytes and read straight away.
    if (file.startsWith(kFormSignature) || file.startsWith("\xFF\x0A\x00")) {
        const auto stream = FormStreamFromFile(file, error);
        return stream ? ReadFormStream(*stream, error) : std::nullopt;
    }
    // A leading UTF-8 byte-order mark is dropped before the text checks.
    const QByteArray text = file.startsWith("\xEF\xBB\xBF") ? file.mid(3) : file;
    // Only the first 64 bytes, trimmed and lower-cased, are examined, so the keywords match in any
    // case after leading blank space.
    const QByteArray head = text.left(64).trimmed().toLower();
    if (head.startsWith("object") || head.startsWith("inherited") || head.startsWith("inline")) {
        FormTextError syntax;
        FormParseOptions options;
        options.fileDir = textDir;
        auto tree = ParseFormText(text, &syntax, options);
        if (!tree)
            *error = syntax.ToString();
        return tree;
    }
    // A file that is neither binary nor text is taken as an enciphered skin block, like the one
    // appended to the executable.
    return DecodeSkinTree(file, error);
}

}  // namespace ostra::ui

namespace ostra::ui {

std::optional<FormObject> BuiltInSkinTree() {
    // Linked in as a Qt resource by the launcher (see skins/CMakeLists.txt).
    QFile file(QStringLiteral(":/ostra/default.skin"));
    // A resource that cannot be opened yields nullopt with no reason given.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ReadFormStream(file.readAll());
}

}  // namespace ostra::ui
