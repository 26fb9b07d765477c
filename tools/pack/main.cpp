// ostra-pack: the operator's tool. Built with the windows, it also previews skins
// (skin render), for which it needs a GUI application object; every other command runs on a
// plain core application.
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <memory>

#include "pack/pack_cli.h"

#ifdef OSTRA_PACK_RENDER
#include <QApplication>

#include "pack/render/skin_check_command.h"
#include "pack/render/skin_render.h"
#include "ui/web_engine_setup.h"
#endif

int main(int argc, char** argv) {
    std::unique_ptr<QCoreApplication> app;
#ifdef OSTRA_PACK_RENDER
    ostra::pack::SetSkinRenderer(&ostra::pack::RunSkinRender);
    ostra::pack::SetSkinChecker(&ostra::pack::RunSkinCheck);
    if ((argc >= 3 && qstrcmp(argv[1], "skin") == 0 &&
         (qstrcmp(argv[2], "render") == 0 || qstrcmp(argv[2], "check") == 0)) ||
        (argc >= 2 && qstrcmp(argv[1], "compose") == 0)) {
        // A preview and a check build the windows offscreen; neither needs a display. Compose
        // checks the skin it stores the same way.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        ostra::ui::PrepareWebEngine();
        app = std::make_unique<QApplication>(argc, argv);
    }
#endif
    if (!app)
        app = std::make_unique<QCoreApplication>(argc, argv);
    QFile in, out, err;
    in.open(stdin, QIODevice::ReadOnly);
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly);
    return ostra::pack::RunPack(app->arguments().mid(1), {in, out, err});
}
