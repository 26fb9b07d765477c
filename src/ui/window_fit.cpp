#include "ui/window_fit.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <unistd.h>
#include <algorithm>
#include <cmath>

#include "platform/trace.h"
#include "ui/skin/skin_values.h"

namespace ostra::ui {
namespace {

// Carries the player's own scale variable across the restart; "-" when it was unset.
constexpr char kRestartVariable[] = "OSTRA_SCALE_RESTART";
constexpr char kScaleVariable[] = "QT_SCALE_FACTOR";

}  // namespace

QSize SkinWindowSize(const FormObject& root) {
    QSize size(867, 461);
    // In property order, as the builder applies them: the last one of each side wins.
    for (const FormProperty& p : root.properties) {
        const std::optional<int> v = IntValue(p.value);
        if (!v)
            continue;
        if ((p.name == "ClientWidth" || p.name == "Width") && *v >= 0 && *v <= 16384)
            size.setWidth(*v);
        else if ((p.name == "ClientHeight" || p.name == "Height") && *v >= 0 && *v <= 16384)
            size.setHeight(*v);
    }
    return size;
}

std::optional<double> ShrinkToFit(QSize window, QSize available) {
    if (window.isEmpty() || available.isEmpty())
        return std::nullopt;
    const double f = std::min(double(available.width()) / window.width(),
                              double(available.height()) / window.height());
    if (f >= 1.0)
        return std::nullopt;
    return f;
}

QByteArray ShrunkScaleFactor(const QByteArray& current, double shrink) {
    bool number = false;
    double now = current.toDouble(&number);
    if (!number || !(now > 0))
        now = 1.0;
    // Three decimals, rounded down; never so small that nothing could be read.
    const double wanted = std::max(0.25, std::floor(now * shrink * 1000.0) / 1000.0);
    return QByteArray::number(wanted, 'f', 3);
}

QPoint PlaceOnScreen(QSize size, const QRect& available) {
    const QPoint centred = available.center() - QRect(QPoint(0, 0), size).center();
    return {std::max(available.left(), centred.x()), std::max(available.top(), centred.y())};
}

ScaleRestart::ScaleRestart() {
    if (!qEnvironmentVariableIsSet(kRestartVariable))
        return;
    restarted_ = true;
    original_ = qgetenv(kRestartVariable);
}

void ScaleRestart::ApplicationMade() {
    if (!restarted_)
        return;
    // The application has taken the fitting scale; the player's own value is what the
    // programs this one starts (the game, a new launcher after an update) must see.
    qunsetenv(kRestartVariable);
    if (original_ == "-")
        qunsetenv(kScaleVariable);
    else
        qputenv(kScaleVariable, original_);
}

void ScaleRestart::FitOrRestart(QSize window, char** argv) {
    // Where nobody looks (the demo's and the tests' pictures) the window keeps the skin's size.
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen" || platform == u"minimal")
        return;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const std::optional<double> shrink = ShrinkToFit(window, available.size());
    if (!shrink)
        return;
    if (restarted_) {
        // Once only: what still does not fit keeps its top edge on the screen.
        platform::Trace(QStringLiteral("window %1x%2 larger than the screen's %3x%4 after a "
                                       "restart to fit")
                            .arg(window.width())
                            .arg(window.height())
                            .arg(available.width())
                            .arg(available.height()));
        return;
    }
    const QByteArray current = qgetenv(kScaleVariable);
    const QByteArray scale = ShrunkScaleFactor(current, *shrink);
    platform::Trace(QStringLiteral("window %1x%2 larger than the screen's %3x%4: starting again "
                                   "at scale %5")
                        .arg(window.width())
                        .arg(window.height())
                        .arg(available.width())
                        .arg(available.height())
                        .arg(QString::fromLatin1(scale)));
    qputenv(kRestartVariable, current.isEmpty() ? QByteArray("-") : current);
    qputenv(kScaleVariable, scale);
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    ::execv(program.constData(), argv);
    // Could not start again: go on at this scale, the window placed by its top edge.
    platform::Trace(QStringLiteral("starting again to fit the screen failed"));
    qunsetenv(kRestartVariable);
    if (current.isEmpty())
        qunsetenv(kScaleVariable);
    else
        qputenv(kScaleVariable, current);
}

}  // namespace ostra::ui
