// ostra-pack skin: the skin's readable text form compiled to the binary form stream the
// launcher reads (pictures taken from files beside the text), a binary stream (bare, as a .dfm
// with its resource header) back to text with its pictures as files, and the check and preview
// that need the windows.
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QSet>

#include "form_stream/form_stream_reader.h"
#include "form_stream/form_stream_writer.h"
#include "form_stream/form_text_parser.h"
#include "form_stream/form_text_printer.h"
#include "form_stream/picture_data.h"
#include "form_stream/resource_header.h"
#include "pack/arguments.h"
#include "pack/file_io.h"
#include "pack/pack_cli.h"
#include "platform/ansi_text.h"

namespace ostra::pack {

namespace {

using ui::GraphicExtension;
using ui::GraphicOfPropertyData;
using ui::PictureHolder;
using ui::PictureHolderOf;
using ui::PropertyDataOfGraphic;

SkinRenderer g_renderer = nullptr;
SkinRenderer g_checker = nullptr;

// The characters of an 8-bit string in the launcher's code page, or nothing when a byte is not
// part of one of its characters. A character that takes an ASCII byte as its second half is
// refused too: "dispon\xEDveis" is Latin text, not a Chinese character followed by "eis".
std::optional<QString> CodePageCharacters(const QByteArray& bytes) {
    const QString text = platform::FromAnsi(bytes);
    if (text.contains(QChar(0xFFFD)) || platform::ToAnsi(text) != bytes)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() < 0x80)
            continue;
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        for (char b : platform::ToAnsi(text.mid(i, n)))
            if (quint8(b) < 0x80)
                return std::nullopt;
        i += n - 1;
    }
    return text;
}

// Writes each picture that a file can hold exactly to `dir` as <object>.<property>.<ext> and
// gives its path as the text beside `textDir` names it.
class PictureFiles {
  public:
    PictureFiles(const QString& dir, const QString& textDir) : dir_(dir), textDir_(textDir) {}

    QString error;

    QString Write(const QByteArray& object, const QByteArray& property, const QByteArray& data) {
        const std::optional<PictureHolder> holder = PictureHolderOf(property);
        const auto stored = holder ? GraphicOfPropertyData(*holder, data) : std::nullopt;
        if (!stored || stored->format.isEmpty() || !error.isEmpty())
            return {};
        // Only where compiling the file gives these very bytes back.
        if (PropertyDataOfGraphic(*holder, stored->graphic) != data)
            return {};
        const QString base =
            Safe(object.isEmpty() ? QByteArray("Form") : object) + u'.' + Safe(property.chopped(5));
        const QString ext = QString::fromLatin1(GraphicExtension(stored->format));
        QString name = base + u'.' + ext;
        for (int n = 2; used_.contains(name.toLower()); ++n)
            name = base + u'-' + QString::number(n) + u'.' + ext;
        used_.insert(name.toLower());
        const QString path = QDir(dir_).filePath(name);
        if (!WriteWholeFile(path, stored->graphic, false, &error))
            return {};
        return QDir(textDir_).relativeFilePath(path);
    }

  private:
    static QString Safe(const QByteArray& name) {
        QString s = QString::fromLatin1(name);
        for (QChar& c : s)
            if (!c.isLetterOrNumber() && c != u'.' && c != u'_')
                c = u'_';
        return s;
    }

    QString dir_, textDir_;
    QSet<QString> used_;
};

}  // namespace

void SetSkinRenderer(SkinRenderer renderer) {
    g_renderer = renderer;
}

void SetSkinChecker(SkinRenderer checker) {
    g_checker = checker;
}

SkinRenderer SkinChecker() {
    return g_checker;
}

int RunSkin(const QStringList& args, Streams io) {
    const QString op = args.value(0);
    if (op == u"render" || op == u"check") {
        if (SkinRenderer run = op == u"render" ? g_renderer : g_checker)
            return run(args.mid(1), io);
        io.err.write("ostra-pack skin " + op.toUtf8() +
                     ": this program was built without the windows\n");
        return kExitUsage;
    }
    auto fail = [&](const QString& message) {
        const QString prefix = op.isEmpty() ? QStringLiteral("skin") : QStringLiteral("skin ") + op;
        io.err.write("ostra-pack " + prefix.toUtf8() + ": " + message.toUtf8() + "\n");
        return kExitUsage;
    };
    Arguments a(args.mid(1), {"-o", "--pictures"});
    if (!a.ok())
        return fail(a.error());
    const QStringList& words = a.positional();
    QString error;

    if (op == u"compile") {
        if (words.size() != 1 || !a.has("-o") || a.has("--pictures"))
            return fail(QStringLiteral("takes one text file and -o BIN"));
        auto text = ReadWholeFile(words[0], &error);
        if (!text)
            return fail(error);
        ui::FormTextError syntax;
        ui::FormParseOptions options;
        options.fileDir = QFileInfo(words[0]).absolutePath();
        auto tree = ui::ParseFormText(*text, &syntax, options);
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
        if (words.size() != 1)
            return fail(QStringLiteral("takes one binary file [--pictures DIR] [-o TEXT]"));
        auto file = ReadWholeFile(words[0], &error);
        if (!file)
            return fail(error);
        auto stream = ui::FormStreamFromFile(*file, &error);
        auto tree = stream ? ui::ReadFormStream(*stream, &error) : std::nullopt;
        if (!tree)
            return fail(words[0] + QStringLiteral(": ") + error);
        ui::FormTextOptions options;
        options.readable = true;
        options.codePage = CodePageCharacters;
        const QString textDir =
            a.has("-o") ? QFileInfo(a.value("-o")).absolutePath() : QDir::currentPath();
        std::optional<PictureFiles> pictures;
        if (a.has("--pictures")) {
            const QString dir = QFileInfo(a.value("--pictures")).absoluteFilePath();
            const QString relative = QDir(textDir).relativeFilePath(dir);
            if (relative.startsWith(QStringLiteral("..")) || QDir::isAbsolutePath(relative))
                return fail(QStringLiteral("the pictures' folder must be inside the folder of "
                                           "the text (%1)")
                                .arg(textDir));
            if (!QDir().mkpath(dir))
                return fail(QStringLiteral("cannot make the folder %1").arg(dir));
            pictures.emplace(dir, textDir);
            options.pictureFile = [&](const QByteArray& o, const QByteArray& p,
                                      const QByteArray& d) { return pictures->Write(o, p, d); };
        }
        const QByteArray text = ui::PrintFormText(*tree, options);
        if (pictures && !pictures->error.isEmpty())
            return fail(pictures->error);
        if (!a.has("-o")) {
            io.out.write(text);
            return kExitOk;
        }
        if (!WriteWholeFile(a.value("-o"), text, false, &error))
            return fail(error);
        return kExitOk;
    }
    return fail(op.isEmpty() ? QStringLiteral("name an operation: compile, decompile, check or "
                                              "render")
                             : QStringLiteral("unknown operation"));
}

}  // namespace ostra::pack
