#include "pack/render/skin_render.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIODevice>
#include <QImage>

#include "pack/arguments.h"
#include "pack/file_io.h"
#include "pack/render/skin_render_forms.h"
#include "ui/main_form.h"
#include "ui/skin/skin_loader.h"
#include "ui/splash_form.h"

namespace ostra::pack {

namespace {

// The launcher insists on 32-bit colour; the preview shows what it then looks like.
class TrueColourDisplay : public platform::Display {
  public:
    std::optional<int> CurrentBitsPerPixel() const override { return 32; }
    int ChangeBitsPerPixel(int) override { return platform::kDispChangeSuccessful; }
};

}  // namespace

int RunSkinRender(const QStringList& args, Streams io) {
    auto fail = [&](const QString& message) {
        io.err.write("ostra-pack skin render: " + message.toUtf8() + "\n");
        return kExitUsage;
    };
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return fail(QStringLiteral("this program was built without the windows"));
    // Without a compositing manager the launcher's window is opaque: --no-compositor shows that.
    QStringList rest = args;
    const bool composited = rest.removeAll(QStringLiteral("--no-compositor")) == 0;
    Arguments a(rest, {"-o", "--form"});
    if (!a.ok())
        return fail(a.error());
    if (a.positional().size() != 1 || !a.has("-o"))
        return fail(QStringLiteral("takes one skin (text, binary, .dfm or enciphered) and -o PNG"));
    const QString path = a.positional().first();
    QString error;
    auto file = ReadWholeFile(path, &error);
    if (!file)
        return fail(error);
    const std::optional<ui::FormObject> tree =
        ui::SkinTreeFromFile(*file, &error, QFileInfo(path).absolutePath());
    if (!tree)
        return fail(path + QStringLiteral(": ") + error);

    TrueColourDisplay display;
    ui::TSplashForm_Login_OstraVx splash(nullptr, QString());
    auto* form = new ui::TMainForm(&splash, &display);
    // With a compositing manager the skin's see-through parts stay clear in the picture;
    // without one they show the backdrop the launcher then paints.
    form->CompositorRunning = [composited] { return composited; };
    form->LoadFromSkinTree(tree, QString(), false);
    for (const QString& note : form->LoadReport.unknown)
        io.err.write("warning: component skipped: " + note.toUtf8() + "\n");
    for (const QString& note : form->LoadReport.skipped)
        io.err.write("warning: property skipped: " + note.toUtf8() + "\n");
    if (!form->LoadReport.error.isEmpty())
        io.err.write("warning: reading stopped: " + form->LoadReport.error.toUtf8() + "\n");
    // Pictures decode and lay out once the window has been polished by a first show.
    form->show();
    QCoreApplication::processEvents();

    // One of the launcher's dialogs over this window instead of the window itself.
    if (a.has("--form")) {
        const std::optional<QImage> dialog = RenderForm(a.value("--form"), form);
        if (!dialog)
            return fail(QStringLiteral("no form %1; the forms are %2")
                            .arg(a.value("--form"), RenderableForms().join(QStringLiteral(", "))));
        if (!dialog->save(a.value("-o"), "PNG"))
            return fail(QStringLiteral("cannot write %1").arg(a.value("-o")));
        return kExitOk;
    }

    QImage shot = form->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (!shot.save(a.value("-o"), "PNG"))
        return fail(QStringLiteral("cannot write %1").arg(a.value("-o")));
    return kExitOk;
}

}  // namespace ostra::pack
