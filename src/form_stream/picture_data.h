// The bytes a skin stores for a picture property, and the graphic files they hold. A picture
// ("Picture.Data", "PictureHot.Data", ...) stores its graphic class name, then the graphic (a
// bitmap or a JPEG with its 32-bit size first); a bitmap property ("Glyph.Data") stores the
// size and the BMP file; an icon property ("Icon.Data") the ICO file alone.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace ostra::ui {

enum class PictureHolder { Picture, Bitmap, Icon };

// The holder behind a binary property, by its name; empty for a property that is no picture.
std::optional<PictureHolder> PictureHolderOf(QByteArrayView property);

// "png", "bmp", "jpeg", "gif" or "ico" by the file's signature; empty for anything else.
QByteArray GraphicFormatOf(QByteArrayView bytes);
// The file name extension of a format ("jpeg" files end in ".jpg").
QByteArray GraphicExtension(QByteArrayView format);

// The property bytes for a graphic file, with the class the launcher's loader expects for its
// format ("TPngImage", "TBitmap", "TJPEGImage", "TGIFImage", "TIcon"). Empty with `error` when
// the file is in no format the holder takes.
std::optional<QByteArray> PropertyDataOfGraphic(PictureHolder holder, const QByteArray& file,
                                                QString* error = nullptr);

struct StoredGraphic {
    QByteArray graphicClass;  // empty for a bitmap or icon property
    QByteArray graphic;       // the file as its format stores it
    QByteArray format;        // as GraphicFormatOf; empty when the bytes are in no known format
};

// The graphic inside stored property bytes; empty when they are not laid out as the holder
// stores a graphic.
std::optional<StoredGraphic> GraphicOfPropertyData(PictureHolder holder, const QByteArray& data);

}  // namespace ostra::ui
