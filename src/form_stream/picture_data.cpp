/*
 * Converts between a graphic file and the bytes a picture property stores, in both directions.
 * PictureHolderOf picks the layout from the property's name, and GraphicFormatOf identifies a file
 * by its leading signature. The anonymous helpers add or remove the 32-bit little-endian size
 * prefix. PropertyDataOfGraphic builds the stored bytes for a holder, and GraphicOfPropertyData
 * takes the same layouts apart again.
 */
#include "form_stream/picture_data.h"

#include <QtEndian>

namespace ostra::ui {

namespace {

QByteArray ClassOfFormat(QByteArrayView format) {
    if (format == "png")
        return "TPngImage";
    if (format == "bmp")
        return "TBitmap";
    if (format == "jpeg")
        return "TJPEGImage";
    if (format == "gif")
        return "TGIFImage";
    if (format == "ico")
        return "TIcon";
    return {};
}

// Bitmaps and JPEG images put their size before the file; the other classes store it bare.
bool SizeFirst(QByteArrayView format) {
    return format == "bmp" || format == "jpeg";
}

QByteArray WithSize(const QByteArray& file) {
    char size[4];
    // Example: a 1000-byte file gets E8 03 00 00 in front of it.
    qToLittleEndian<quint32>(quint32(file.size()), size);
    return QByteArray(size, 4) + file;
}

// The graphic behind an optional 32-bit size that counts exactly the rest.
QByteArray AfterSize(const QByteArray& payload) {
    // The prefix is removed only when it counts exactly the remaining bytes and those bytes begin
    // with a known signature; otherwise the payload comes back whole. Example: a 1004-byte payload
    // that begins E8 03 00 00 and then "BM" yields its last 1000 bytes.
    if (payload.size() >= 4) {
        const quint32 size = qFromLittleEndian<quint32>(payload.constData());
        if (size == quint32(payload.size() - 4) && !GraphicFormatOf(payload.mid(4)).isEmpty())
            return payload.mid(4);
    }
    return payload;
}

}  // namespace

std::optional<PictureHolder> PictureHolderOf(QByteArrayView property) {
    if (!property.endsWith(".Data"))
        return std::nullopt;
    // chopped(5) drops ".Data", and the last dotted part of what remains decides the holder. So
    // "Button.Glyph.Data" is a bitmap and "PictureHot.Data" is a picture.
    const QByteArrayView owner = property.chopped(5);
    const qsizetype dot = owner.lastIndexOf('.');
    const QByteArrayView last = dot >= 0 ? owner.sliced(dot + 1) : owner;
    if (last == "Glyph" || last == "Bitmap")
        return PictureHolder::Bitmap;
    if (last == "Icon")
        return PictureHolder::Icon;
    // Any other name ending in ".Data" counts as a picture, whatever its owner is.
    return PictureHolder::Picture;
}

QByteArray GraphicFormatOf(QByteArrayView bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (bytes.startsWith("BM"))
        return "bmp";
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return "gif";
    // The ICO signature contains zero bytes, so its length is given; a plain literal would end at
    // the first zero.
    if (bytes.startsWith(QByteArrayView("\0\0\1\0", 4)))
        return "ico";
    return {};
}

QByteArray GraphicExtension(QByteArrayView format) {
    return format == "jpeg" ? QByteArray("jpg") : format.toByteArray();
}

std::optional<QByteArray> PropertyDataOfGraphic(PictureHolder holder, const QByteArray& file,
                                                QString* error) {
    auto fail = [&](const char* why) -> std::optional<QByteArray> {
        if (error)
            *error = QString::fromLatin1(why);
        return std::nullopt;
    };
    const QByteArray format = GraphicFormatOf(file);
    // Bitmap and icon properties each accept one format and return early. Only Picture goes on to
    // the class-name layout below.
    switch (holder) {
        case PictureHolder::Bitmap:
            if (format != "bmp")
                return fail("a bitmap property takes a BMP file");
            return WithSize(file);
        case PictureHolder::Icon:
            if (format != "ico")
                return fail("an icon property takes an ICO file");
            return file;
        case PictureHolder::Picture:
            break;
    }
    if (format.isEmpty())
        return fail("not a PNG, BMP, JPEG, GIF or ICO file");
    const QByteArray name = ClassOfFormat(format);
    // The layout is one byte holding the class name's length, then the name, then the file, with a
    // size prefix for BMP and JPEG. Example: a PNG becomes the byte 09, "TPngImage" and the PNG
    // bytes.
    QByteArray data(1, char(name.size()));
    data.append(name);
    return data.append(SizeFirst(format) ? WithSize(file) : file);
}

std::optional<StoredGraphic> GraphicOfPropertyData(PictureHolder holder, const QByteArray& data) {
    StoredGraphic g;
    switch (holder) {
        case PictureHolder::Bitmap:
            g.graphic = AfterSize(data);
            // An unchanged length means that no valid size prefix was found, and a stored bitmap
            // must have one.
            if (g.graphic.size() == data.size())
                return std::nullopt;
            break;
        case PictureHolder::Icon:
            g.graphic = data;
            break;
        case PictureHolder::Picture: {
            if (data.isEmpty())
                return std::nullopt;
            // The first byte counts the class name. A zero length, or one that runs past the end,
            // rejects the data.
            const int nameLength = quint8(data[0]);
            if (nameLength == 0 || 1 + nameLength > data.size())
                return std::nullopt;
            g.graphicClass = data.mid(1, nameLength);
            g.graphic = AfterSize(data.mid(1 + nameLength));
            break;
        }
    }
    // The format is judged on the unwrapped bytes. It is empty for content of unknown format,
    // which is still returned and not refused.
    g.format = GraphicFormatOf(g.graphic);
    return g;
}

}  // namespace ostra::ui
