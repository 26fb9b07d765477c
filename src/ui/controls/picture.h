// Pictures stored in a skin: the graphic's class name as a short string, then the graphic in its
// own format (TBitmap and TJPEGImage put a 32-bit size before it). PNG, BMP, JPEG, GIF and ICO
// load; the stored bytes are kept so that a GIF can animate and the splash layer can redraw.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

#include "form_stream/picture_data.h"

namespace ostra::ui {

struct TPicture {
    QByteArray graphicClass;  // "TPngImage", "TBitmap", ...
    QByteArray graphic;       // the file as its format stores it
    QByteArray format;        // "png", "bmp", "jpeg", "gif", "ico"
    QImage image;             // the first frame
    bool animated = false;    // a GIF with more than one frame

    bool IsEmpty() const { return image.isNull(); }
};

// The picture in the "Picture.Data" bytes of a skin. Empty data is an empty picture; damaged
// or unknown data gives nothing and `error` says why.
// A bitmap property ("Glyph.Data") holds a bitmap without the class name.
std::optional<TPicture> PictureFromData(const QByteArray& data, QString* error = nullptr,
                                        PictureHolder holder = PictureHolder::Picture);

// The "Picture.Data" bytes for a graphic file (PNG, BMP, JPEG, GIF or ICO), as the toolkit writes
// them.
std::optional<QByteArray> PictureDataOfFile(const QByteArray& file, QString* error = nullptr);

}  // namespace ostra::ui
