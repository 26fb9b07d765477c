/*
 * Parses a binary form stream by recursive descent. ReadRoot checks the signature, then
 * ReadObject, ReadProperty, ReadValue and ReadItem call one another down the tree. They share one
 * read position and one node count. Every byte is read through Take or Peek, which check the
 * remaining length first and throw StreamError with the current offset. ReadFormStream turns that
 * error into an empty result and a message. Property lists, child lists, value lists, collections
 * and sets each end with a zero byte.
 */
#include "form_stream/form_stream_reader.h"

#include <QtEndian>

#include <cstring>

namespace ostra::ui {
namespace {

struct StreamError {
    qint64 offset;
    QString message;
};

class StreamReader {
  public:
    // Holds a reference, so the byte array must outlive the reader; ReadFormStream's caller keeps
    // it alive for the call.
    explicit StreamReader(const QByteArray& data) : data_(data) {}

    FormObject ReadRoot() {
        if (!data_.startsWith(kFormSignature))
            Fail(QStringLiteral("not a form stream (no TPF0 signature)"));
        // The signature is four bytes and reading starts right after it; bytes after the root
        // object are never looked at.
        pos_ = 4;
        return ReadObject(0);
    }

  private:
    // Reports pos_ as it stands, so callers that already consumed a bad tag step back first to
    // point at it.
    [[noreturn]] void Fail(const QString& message) const { throw StreamError{pos_, message}; }

    void Need(qint64 count, const char* what) const {
        // Compared against the remaining size rather than adding count to pos_, so a huge count
        // cannot overflow; a negative count fails too.
        if (count < 0 || count > data_.size() - pos_)
            Fail(QStringLiteral("the stream ends inside %1").arg(QLatin1String(what)));
    }

    const char* Take(qint64 count, const char* what) {
        Need(count, what);
        const char* p = data_.constData() + pos_;
        pos_ += count;
        return p;
    }

    quint8 Byte(const char* what) { return quint8(*Take(1, what)); }
    quint8 Peek(const char* what) const {
        Need(1, what);
        return quint8(data_[pos_]);
    }

    template <typename T>
    T Little(const char* what) {
        // Take has checked the length, so the unaligned little-endian read stays inside the data.
        return qFromLittleEndian<T>(Take(sizeof(T), what));
    }

    QByteArray ShortString(const char* what) {
        const quint8 length = Byte(what);
        // The length is one byte, so at most 255 bytes; a zero length gives an empty array.
        return QByteArray(Take(length, what), length);
    }

    // A 32-bit length followed by that many units of `unit` bytes, checked before allocating.
    QByteArray Counted(qint64 unit, const char* what) {
        const qint64 count = Little<quint32>(what);
        // Divides instead of multiplying so a count near 2^32 cannot overflow; with 10 bytes left
        // and unit 2, at most 5 units pass.
        if (count > (data_.size() - pos_) / unit)
            Fail(QStringLiteral("%1 claims %2 bytes, more than the stream holds")
                     .arg(QLatin1String(what))
                     .arg(count * unit));
        return QByteArray(Take(count * unit, what), count * unit);
    }

    void Count(int depth) {
        // nodes_ counts objects, values and collection items over the whole stream, bounding wide
        // flat streams as well as deep ones.
        if (++nodes_ > kMaxFormNodes)
            Fail(QStringLiteral("more than %1 values").arg(kMaxFormNodes));
        if (depth > kMaxFormDepth)
            Fail(QStringLiteral("nested deeper than %1 levels").arg(kMaxFormDepth));
    }

    // Reads the integers of child positions and collection order; only the 8-, 16- and 32-bit tags
    // are accepted, so vaInt64 fails here.
    FormValue ReadInteger(const char* what) {
        FormValue v;
        v.tag = ValueTag(Byte(what));
        switch (v.tag) {
            case ValueTag::vaInt8:
                v.integer = Little<qint8>(what);
                break;
            case ValueTag::vaInt16:
                v.integer = Little<qint16>(what);
                break;
            case ValueTag::vaInt32:
                v.integer = Little<qint32>(what);
                break;
            default:
                // Steps back so the reported offset points at the offending tag.
                --pos_;
                Fail(QStringLiteral("%1 is not an integer (tag %2)")
                         .arg(QLatin1String(what))
                         .arg(int(v.tag)));
        }
        return v;
    }

    FormObject ReadObject(int depth) {
        Count(depth);
        FormObject o;
        const quint8 first = Peek("an object header");
        // A high nibble of all ones marks a filer-flags prefix; the low nibble holds the flags.
        if ((first & 0xF0) == 0xF0) {
            ++pos_;
            o.filerFlags = first & 0x0F;
            // Records a prefix whose flags are all clear, so the writer can emit the same byte
            // again.
            o.flagByte = o.filerFlags == 0;
            if (o.filerFlags & ffChildPos)
                o.childPos = ReadInteger("the child position");
        }
        o.className = ShortString("a class name");
        if (o.className.isEmpty())
            Fail(QStringLiteral("an object without a class name"));
        o.name = ShortString("an object name");
        while (Peek("the property list") != 0) o.properties.push_back(ReadProperty(depth + 1));
        // Steps over the zero byte ending the property list; the one after the children is skipped
        // the same way.
        ++pos_;
        while (Peek("the child list") != 0) o.children.push_back(ReadObject(depth + 1));
        ++pos_;
        return o;
    }

    FormProperty ReadProperty(int depth) {
        FormProperty p;
        p.name = ShortString("a property name");
        p.value = ReadValue(depth);
        return p;
    }

    FormValue ReadValue(int depth) {
        Count(depth);
        FormValue v;
        const quint8 tag = Byte("a value tag");
        // Tag 0 as a property's value is a Null variant; in lists it ends the list before
        // a value is read.
        if (tag > kLastValueTag) {
            --pos_;
            Fail(QStringLiteral("unknown value tag %1").arg(tag));
        }
        v.tag = ValueTag(tag);
        switch (v.tag) {
            case ValueTag::vaList:
                while (Peek("a list") != 0) v.list.push_back(ReadValue(depth + 1));
                ++pos_;
                break;
            case ValueTag::vaInt8:
                v.integer = Little<qint8>("an integer");
                break;
            case ValueTag::vaInt16:
                v.integer = Little<qint16>("an integer");
                break;
            case ValueTag::vaInt32:
                v.integer = Little<qint32>("an integer");
                break;
            case ValueTag::vaInt64:
                v.integer = Little<qint64>("an integer");
                break;
            case ValueTag::vaCurrency:
                v.integer = Little<qint64>("a currency value");
                break;
            case ValueTag::vaExtended:
                // Ten bytes copied as stored, with no byte-order conversion, so the 80-bit layout
                // survives unchanged.
                std::memcpy(v.extended.bytes.data(), Take(10, "an extended float"), 10);
                break;
            case ValueTag::vaSingle: {
                const quint32 bits = Little<quint32>("a single float");
                float f;
                // memcpy reinterprets the bits rather than converting the integer; the single is
                // then widened into real.
                std::memcpy(&f, &bits, sizeof f);
                v.real = f;
                break;
            }
            case ValueTag::vaDouble:
            // A date shares the double's eight-byte layout.
            case ValueTag::vaDate: {
                const quint64 bits = Little<quint64>("a double float");
                std::memcpy(&v.real, &bits, sizeof v.real);
                break;
            }
            case ValueTag::vaString:
            case ValueTag::vaIdent:
                v.bytes = ShortString("a string");
                break;
            case ValueTag::vaLString:
            case ValueTag::vaUTF8String:
            case ValueTag::vaBinary:
                // Unit 1 means the 32-bit length is a byte count.
                v.bytes = Counted(1, "a string or binary value");
                break;
            case ValueTag::vaWString: {
                const QByteArray units = Counted(2, "a wide string");
                // Counted returned count times 2 bytes, so the size is even; each unit is one
                // little-endian UTF-16 code unit.
                v.wide.resize(units.size() / 2);
                for (qsizetype i = 0; i < v.wide.size(); ++i)
                    v.wide[i] = QChar(qFromLittleEndian<quint16>(units.constData() + 2 * i));
                break;
            }
            case ValueTag::vaSet:
                // Names are short strings up to an empty one, whose zero length byte ends the set;
                // set names are not counted as nodes.
                for (QByteArray name = ShortString("a set"); !name.isEmpty();
                     name = ShortString("a set"))
                    v.names.append(name);
                break;
            case ValueTag::vaCollection:
                while (Peek("a collection") != 0) v.items.push_back(ReadItem(depth + 1));
                ++pos_;
                break;
            case ValueTag::vaFalse:
            case ValueTag::vaTrue:
            case ValueTag::vaNil:
            case ValueTag::vaNull:
                break;
        }
        return v;
    }

    FormCollectionItem ReadItem(int depth) {
        Count(depth);
        FormCollectionItem item;
        // The order integer is optional: when the next byte is already the list tag, none was
        // written.
        if (Peek("a collection item") != quint8(ValueTag::vaList))
            item.index = ReadInteger("a collection item's order");
        // An item's properties must be introduced by a vaList tag, which is consumed here.
        if (Byte("a collection item") != quint8(ValueTag::vaList)) {
            --pos_;
            Fail(QStringLiteral("a collection item does not start with a list"));
        }
        while (Peek("a collection item") != 0) item.properties.push_back(ReadProperty(depth + 1));
        ++pos_;
        return item;
    }

    const QByteArray& data_;
    qint64 pos_ = 0;
    qint64 nodes_ = 0;
};

}  // namespace

std::optional<FormObject> ReadFormStream(const QByteArray& stream, QString* error) {
    try {
        return StreamReader(stream).ReadRoot();
    } catch (const StreamError& e) {
        // `error` may be null; it is written only on failure.
        if (error)
            *error =
                QStringLiteral("damaged form stream at byte %1: %2").arg(e.offset).arg(e.message);
        return std::nullopt;
    }
}

}  // namespace ostra::ui
