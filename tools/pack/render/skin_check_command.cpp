/*
 * Runs the launcher's skin loader and checker over one skin file and prints each problem on its
 * own line. A skin that cannot be parsed becomes a single problem line, not a usage error, so it
 * exits with the fault code like any other problem.
 */
#include "pack/render/skin_check_command.h"

#include <QApplication>
#include <QFileInfo>
#include <QIODevice>

#include "pack/arguments.h"
#include "pack/file_io.h"
#include "ui/skin/skin_check.h"
#include "ui/skin/skin_loader.h"

namespace ostra::pack {

int RunSkinCheck(const QStringList& args, Streams io) {
    auto fail = [&](const QString& message) {
        io.err.write("ostra-pack skin check: " + message.toUtf8() + "\n");
        return kExitUsage;
    };
    // The check needs a QApplication; without one it stops with the usage exit.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return fail(QStringLiteral("this program was built without the windows"));
    Arguments a(args, {});
    if (!a.ok())
        return fail(a.error());
    if (a.positional().size() != 1)
        return fail(QStringLiteral("takes one skin (text, binary, .dfm or enciphered)"));
    const QString path = a.positional().first();
    QString error;
    auto file = ReadWholeFile(path, &error);
    if (!file)
        return fail(error);
    // The skin's folder is passed to the loader together with the file's bytes.
    const auto tree = ui::SkinTreeFromFile(*file, &error, QFileInfo(path).absolutePath());
    const QStringList problems =
        tree ? ui::CheckSkin(*tree)
             : QStringList{QStringLiteral("the skin cannot be read (%1); the launcher shows its "
                                          "built-in skin instead")
                               .arg(error)};
    for (const QString& line : problems) io.out.write(line.toUtf8() + "\n");
    // Any listed line, including a read failure, gives the fault exit.
    return problems.isEmpty() ? kExitOk : kExitFault;
}

}  // namespace ostra::pack
