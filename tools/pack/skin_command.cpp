// ostra-pack skin: the skin's readable text form compiled to the binary form stream the
// launcher reads, and a binary stream (bare or as a .dfm with its resource header) back to text.
#include <QIODevice>

#include "pack/arguments.h"
#include "pack/file_io.h"
#include "pack/pack_cli.h"
#include "platform/ansi_text.h"
#include "form_stream/form_stream_reader.h"
#include "form_stream/form_stream_writer.h"
#include "form_stream/form_text_parser.h"
#include "form_stream/form_text_printer.h"
#include "form_stream/resource_header.h"

namespace ostra::pack {

namespace {
SkinRenderer g_renderer = nullptr;
}  // namespace

void SetSkinRenderer(SkinRenderer renderer) {
    g_renderer = renderer;
}

int RunSkin(const QStringList& args, Streams io) {
    const QString op = args.value(0);
    if (op == u"render") {
        if (g_renderer)
            return g_renderer(args.mid(1), io);
        io.err.write("ostra-pack skin render: this program was built without the windows\n");
        return kExitUsage;
    }
    auto fail = [&](const QString& message) {
        const QString prefix = op.isEmpty() ? QStringLiteral("skin") : QStringLiteral("skin ") + op;
        io.err.write("ostra-pack " + prefix.toUtf8() + ": " + message.toUtf8() + "\n");
        return kExitUsage;
    };
    Arguments a(args.mid(1), {"-o"});
    if (!a.ok())
        return fail(a.error());
    const QStringList& words = a.positional();
    QString error;

    if (op == u"compile") {
        if (words.size() != 1 || !a.has("-o"))
            return fail(QStringLiteral("takes one text file and -o BIN"));
        auto text = ReadWholeFile(words[0], &error);
        if (!text)
            return fail(error);
        ui::FormTextError syntax;
        auto tree = ui::ParseFormText(*text, &syntax);
        if (!tree)
            return fail(words[0] + QStringLiteral(": ") + syntax.ToString());
        auto stream = ui::WriteFormStream(*tree, &error);
        if (!stream)
            return fail(words[0] + QStringLiteral(": ") + error);
        if (!WriteWholeFile(a.value("-o"), *stream, false, &error))
            return fail(error);
        return kExitOk;
    }
    if (op == u"decompile") {
        if (words.size() != 1 || a.has("-o"))
            return fail(QStringLiteral("takes one binary file and prints its text"));
        auto file = ReadWholeFile(words[0], &error);
        if (!file)
            return fail(error);
        auto stream = ui::FormStreamFromFile(*file, &error);
        auto tree = stream ? ui::ReadFormStream(*stream, &error) : std::nullopt;
        if (!tree)
            return fail(words[0] + QStringLiteral(": ") + error);
        // Old skins keep text in the ANSI code page; show it as the launcher will read it.
        ui::FormTextOptions options;
        options.decodeAnsi = platform::FromAnsi;
        io.out.write(ui::PrintFormText(*tree, options));
        return kExitOk;
    }
    return fail(op.isEmpty() ? QStringLiteral("name an operation: compile, decompile or render")
                             : QStringLiteral("unknown operation"));
}

}  // namespace ostra::pack
