#include "ui/window_icon.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include "platform/trace.h"

namespace ostra::ui {
namespace {

constexpr char kBuiltIn[] = ":/icons/ostra-launcher.png";
constexpr const char* kBuiltInSizes[] = {":/icons/ostra-launcher-48.png",
                                         ":/icons/ostra-launcher-64.png",
                                         ":/icons/ostra-launcher-128.png", kBuiltIn};
// An operator's picture is a few kilobytes; a huge one is refused before it is decoded.
constexpr qsizetype kMaxOperatorBytes = 4 * 1024 * 1024;

// The operator's picture, when there is one that reads; scaled down to the icon's side.
QImage OperatorPicture(const std::optional<QByteArray>& png) {
    if (!png || png->isEmpty())
        return {};
    QImage image;
    if (png->size() > kMaxOperatorBytes || !image.loadFromData(*png) || image.isNull()) {
        platform::Trace(QStringLiteral("the launcher's icon does not read (%1 bytes); the "
                                       "built-in one is shown")
                            .arg(png->size()));
        return {};
    }
    if (image.width() > kIconSide || image.height() > kIconSide)
        image = image.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QByteArray ReadResource(const char* path) {
    QFile f(QString::fromLatin1(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

QByteArray LauncherIconPng(const std::optional<QByteArray>& operatorPng) {
    const QImage image = OperatorPicture(operatorPng);
    if (image.isNull())
        return ReadResource(kBuiltIn);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QIcon LauncherIcon(const std::optional<QByteArray>& operatorPng) {
    const QImage image = OperatorPicture(operatorPng);
    if (!image.isNull())
        return QIcon(QPixmap::fromImage(image));
    QIcon icon;
    for (const char* path : kBuiltInSizes) icon.addFile(QString::fromLatin1(path));
    return icon;
}

void ApplyLauncherIdentity(const std::optional<QByteArray>& operatorPng,
                           const QString& desktopEntryId) {
    QGuiApplication::setWindowIcon(LauncherIcon(operatorPng));
    if (!desktopEntryId.isEmpty()) {
        // The window class on X11 and the application id on Wayland: both name the entry.
        QCoreApplication::setApplicationName(desktopEntryId);
        QGuiApplication::setDesktopFileName(desktopEntryId);
    }
}

}  // namespace ostra::ui
