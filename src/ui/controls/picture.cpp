/*
 * Turns the bytes of a skin's picture property into a TPicture. GraphicOfPropertyData splits off
 * the class name (or, for a bitmap property, the size) and names the format, and QImageReader then
 * decodes the first frame of the stored graphic. A failure gives nullopt and writes the reason to
 * `error` when one is given. Turning a file into property bytes is left to PropertyDataOfGraphic.
 */
#include "ui/controls/picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include "form_stream/picture_data.h"

namespace ostra::ui {

std::optional<TPicture> PictureFromData(const QByteArray& data, QString* error,
                                        PictureHolder holder) {
    // Writes the reason only when the caller asked for one, so each failure path is a single
    // return.
    auto fail = [&](const QString& why) -> std::optional<TPicture> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    TPicture picture;
    if (data.isEmpty())
        return picture;
    const std::optional<StoredGraphic> stored = GraphicOfPropertyData(holder, data);
    if (!stored)
        return fail(holder == PictureHolder::Picture
                        ? QStringLiteral("picture data without a graphic class name")
                        : QStringLiteral("bitmap data without its size"));
    picture.graphicClass = stored->graphicClass;
    picture.graphic = stored->graphic;
    // A graphic with no bytes gives a picture with its class name but no format or image, so
    // IsEmpty is true.
    if (picture.graphic.isEmpty())
        return picture;  // a graphic object with nothing in it
    picture.format = stored->format;
    if (picture.format.isEmpty())
        return fail(QStringLiteral("picture of class %1 is in no format that loads (PNG, BMP, "
                                   "JPEG, GIF, ICO)")
                        .arg(QString::fromLatin1(picture.graphicClass)));
    QBuffer buffer(&picture.graphic);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, picture.format);
    // A skin is small; a picture claiming a huge canvas is damage, not art.
    const QSize size = reader.size();
    // The size comes from the file's header before any decoding and is multiplied in 64 bits. The
    // limit is inclusive: 8192 × 8192 = 67,108,864 passes, but 8193 × 8192 fails. When the size is
    // unreadable, the check is skipped and the decode decides.
    if (size.isValid() && qint64(size.width()) * size.height() > 64LL * 1024 * 1024)
        return fail(QStringLiteral("picture of %1 × %2 pixels is too large")
                        .arg(size.width())
                        .arg(size.height()));
    // Only GIFs are marked animated; animated files in other formats are shown still.
    picture.animated =
        picture.format == "gif" && reader.supportsAnimation() && reader.imageCount() > 1;
    picture.image = reader.read();
    if (picture.image.isNull())
        return fail(QStringLiteral("damaged %1 picture: %2")
                        .arg(QString::fromLatin1(picture.format), reader.errorString()));
    return picture;
}

std::optional<QByteArray> PictureDataOfFile(const QByteArray& file, QString* error) {
    return PropertyDataOfGraphic(PictureHolder::Picture, file, error);
}

}  // namespace ostra::ui
