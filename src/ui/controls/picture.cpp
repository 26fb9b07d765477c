#include "ui/controls/picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

namespace ostra::ui {

namespace {

QByteArray FormatOf(const QByteArray& bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (bytes.startsWith("BM"))
        return "bmp";
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return "gif";
    if (bytes.startsWith(QByteArray("\0\0\1\0", 4)))
        return "ico";
    return {};
}

// The graphic's bytes behind the class name: some classes put their size first.
QByteArray GraphicBytes(const QByteArray& payload) {
    if (payload.size() >= 4) {
        const quint32 size = qFromLittleEndian<quint32>(payload.constData());
        if (size == quint32(payload.size() - 4) && !FormatOf(payload.mid(4)).isEmpty())
            return payload.mid(4);
    }
    return payload;
}

}  // namespace

std::optional<TPicture> PictureFromData(const QByteArray& data, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<TPicture> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    TPicture picture;
    if (data.isEmpty())
        return picture;
    const int nameLength = quint8(data[0]);
    if (nameLength == 0 || 1 + nameLength > data.size())
        return fail(QStringLiteral("picture data without a graphic class name"));
    picture.graphicClass = data.mid(1, nameLength);
    picture.graphic = GraphicBytes(data.mid(1 + nameLength));
    if (picture.graphic.isEmpty())
        return picture;  // a graphic object with nothing in it
    picture.format = FormatOf(picture.graphic);
    if (picture.format.isEmpty())
        return fail(QStringLiteral("picture of class %1 is in no format that loads (PNG, BMP, "
                                   "JPEG, GIF, ICO)")
                        .arg(QString::fromLatin1(picture.graphicClass)));
    QBuffer buffer(&picture.graphic);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, picture.format);
    // A skin is small; a picture claiming a huge canvas is damage, not art.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > 64LL * 1024 * 1024)
        return fail(QStringLiteral("picture of %1 × %2 pixels is too large")
                        .arg(size.width())
                        .arg(size.height()));
    picture.animated =
        picture.format == "gif" && reader.supportsAnimation() && reader.imageCount() > 1;
    picture.image = reader.read();
    if (picture.image.isNull())
        return fail(QStringLiteral("damaged %1 picture: %2")
                        .arg(QString::fromLatin1(picture.format), reader.errorString()));
    return picture;
}

std::optional<QByteArray> PictureDataOfFile(const QByteArray& file, QString* error) {
    static const QHash<QByteArray, QByteArray> classes{
        {"png", "TPngImage"}, {"bmp", "TBitmap"}, {"jpeg", "TJPEGImage"}, {"gif", "TGIFImage"}};
    const QByteArray format = FormatOf(file);
    if (!classes.contains(format)) {
        if (error)
            *error = QStringLiteral("not a PNG, BMP, JPEG or GIF file");
        return std::nullopt;
    }
    const QByteArray name = classes.value(format);
    QByteArray data;
    data.append(char(name.size())).append(name);
    if (format == "bmp" || format == "jpeg") {
        char size[4];
        qToLittleEndian<quint32>(quint32(file.size()), size);
        data.append(size, 4);
    }
    return data.append(file);
}

}  // namespace ostra::ui
