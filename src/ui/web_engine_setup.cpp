/*
 * Sets a process-wide attribute and environment variables that the browser engine reads, so it
 * runs before the application object exists.
 */
#include "ui/web_engine_setup.h"

#include <QByteArray>
#include <QCoreApplication>

#include <unistd.h>

namespace ostra::ui {

void PrepareWebEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const bool offscreen = qgetenv("QT_QPA_PLATFORM") == "offscreen";
    // The engine's sandbox refuses to start for root.
    if (::geteuid() == 0 || offscreen)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (offscreen) {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        // The flag is added only once, after a space when other flags are set, so the user's own
        // flags stay.
        if (!flags.contains("--disable-gpu"))
            flags += flags.isEmpty() ? "--disable-gpu" : " --disable-gpu";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
}

}  // namespace ostra::ui
