// Bounds-checked little-endian reading of one archive header held in memory, for the few
// header facts libarchive does not hand out (RAR flags, ZIP packed sizes). A read past the end
// marks the fields bad instead of reading out of bounds.
#pragma once

#include <QByteArray>
#include <QFile>

namespace ostra::update {

// Little-endian fields of one header, with every read bounds-checked.
class HeaderFields {
  public:
    explicit HeaderFields(QByteArray bytes) : bytes_(std::move(bytes)) {}
    bool ok() const { return ok_; }
    qsizetype pos() const { return pos_; }
    qsizetype size() const { return bytes_.size(); }
    void seek(qsizetype pos) {
        ok_ = ok_ && pos >= 0 && pos <= bytes_.size();
        pos_ = pos;
    }
    quint64 uint(int width) {
        if (!ok_ || pos_ + width > bytes_.size()) {
            ok_ = false;
            return 0;
        }
        quint64 v = 0;
        for (int i = 0; i < width; ++i) v |= quint64(quint8(bytes_[pos_ + i])) << (8 * i);
        pos_ += width;
        return v;
    }
    // RAR 5 variable-length integer: 7 bits a byte, low bits first, at most 10 bytes.
    quint64 vint() {
        quint64 v = 0;
        for (int i = 0; i < 10 && ok_ && pos_ < bytes_.size(); ++i) {
            const quint8 b = quint8(bytes_[pos_++]);
            v |= quint64(b & 0x7f) << (7 * i);
            if (!(b & 0x80))
                return v;
        }
        ok_ = false;
        return 0;
    }
    QByteArray take(qint64 n) {
        if (!ok_ || n < 0 || pos_ + n > bytes_.size()) {
            ok_ = false;
            return {};
        }
        QByteArray out = bytes_.mid(pos_, n);
        pos_ += n;
        return out;
    }

  private:
    QByteArray bytes_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};

// `size` bytes at `pos`, fewer at the end of the file, none when `pos` is out of range.
inline QByteArray ReadAt(QFile& file, qint64 pos, qint64 size) {
    if (pos < 0 || size < 0 || !file.seek(pos))
        return {};
    return file.read(size);
}

}  // namespace ostra::update
