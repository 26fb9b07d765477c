/*
 * Serialises a component tree into a binary form stream in the layout the reader expects. Write
 * appends the signature, and WriteObject, WriteProperty and WriteValue then recurse over the tree
 * into one output buffer. Each value is checked against what the format can hold: short strings up
 * to 255 bytes, integers within their tag, and depth within kMaxFormDepth. The first violation
 * throws TreeError, and WriteFormStream turns it into an empty result and a message.
 */
#include "form_stream/form_stream_writer.h"

#include <QtEndian>

#include <cstring>
#include <limits>

#include "form_stream/form_stream_reader.h"

namespace ostra::ui {
namespace {

struct TreeError {
    QString message;
};

class StreamWriter {
  public:
    QByteArray Write(const FormObject& root) {
        out_.append(kFormSignature);
        WriteObject(root, 0);
        return out_;
    }

  private:
    [[noreturn]] static void Fail(const QString& message) { throw TreeError{message}; }

    // Only depth is limited; unlike the reader, the writer counts no nodes.
    static void Check(int depth) {
        if (depth > kMaxFormDepth)
            Fail(QStringLiteral("the tree is nested deeper than %1 levels").arg(kMaxFormDepth));
    }

    template <typename T>
    void Little(T v) {
        char buf[sizeof(T)];
        qToLittleEndian<T>(v, buf);
        out_.append(buf, sizeof buf);
    }

    void Tag(ValueTag t) { out_.append(char(t)); }

    void ShortString(const QByteArray& s, const char* what) {
        // The length goes in one byte, so 255 is the most; the message quotes at most the first 40
        // bytes.
        if (s.size() > 255)
            Fail(QStringLiteral("%1 longer than 255 bytes: %2")
                     .arg(QLatin1String(what), QString::fromUtf8(s.left(40))));
        out_.append(char(s.size()));
        out_.append(s);
    }

    void Counted(const QByteArray& s) {
        // Sizes up to the qint32 maximum pass, and the length is then stored as 32 bits.
        if (s.size() > std::numeric_limits<qint32>::max())
            Fail(QStringLiteral("a value longer than 2 GiB"));
        Little<quint32>(quint32(s.size()));
        out_.append(s);
    }

    // `order` marks a child position or collection order, which the reader takes as 32-bit.
    void Integer(const FormValue& v, bool order = false) {
        // The reader reads orders and child positions with its narrow integer reader, which
        // refuses vaInt64, so that tag fails here.
        if (order && v.tag == ValueTag::vaInt64)
            Fail(QStringLiteral("an order or child position wider than 32 bits"));
        // Checks the value against the tag's type range before narrowing: 300 under vaInt8 fails
        // rather than wrapping to 44.
        auto fits = [&](auto sample) {
            using T = decltype(sample);
            if (v.integer < std::numeric_limits<T>::min() ||
                v.integer > std::numeric_limits<T>::max())
                Fail(QStringLiteral("%1 does not fit its integer tag %2")
                         .arg(v.integer)
                         .arg(int(v.tag)));
            Little<T>(T(v.integer));
        };
        // The tag goes out before the range check; on failure the whole buffer is discarded
        // anyway.
        Tag(v.tag);
        switch (v.tag) {
            case ValueTag::vaInt8:
                return fits(qint8());
            case ValueTag::vaInt16:
                return fits(qint16());
            case ValueTag::vaInt32:
                return fits(qint32());
            case ValueTag::vaInt64:
                return fits(qint64());
            default:
                // Reached only for orders and child positions, since WriteValue sends only integer
                // tags here.
                Fail(QStringLiteral("an order or child position that is not an integer"));
        }
    }

    void WriteObject(const FormObject& o, int depth) {
        Check(depth);
        // The flags share a byte with the 0xF0 marker, so only four bits fit.
        if (o.filerFlags > 0x0F)
            Fail(QStringLiteral("filer flags beyond the four bits of the header"));
        // The reader reads a child position exactly when this flag is set, so the two must agree.
        if (bool(o.filerFlags & ffChildPos) != o.childPos.has_value())
            Fail(QStringLiteral("a child position without its flag, or the flag without one"));
        // A prefix is written when any flag is set or flagByte asks for an empty one, as the
        // reader records it.
        if (o.filerFlags != 0 || o.flagByte) {
            out_.append(char(0xF0 | o.filerFlags));
            if (o.childPos)
                Integer(*o.childPos, true);
        }
        if (o.className.isEmpty())
            Fail(QStringLiteral("an object without a class name"));
        ShortString(o.className, "a class name");
        ShortString(o.name, "an object name");
        for (const FormProperty& p : o.properties) WriteProperty(p, depth + 1);
        // Zero bytes end the property list and, below, the child list.
        out_.append('\0');
        for (const FormObject& child : o.children) WriteObject(child, depth + 1);
        out_.append('\0');
    }

    void WriteProperty(const FormProperty& p, int depth) {
        if (p.name.isEmpty())
            Fail(QStringLiteral("a property without a name"));
        ShortString(p.name, "a property name");
        WriteValue(p.value, depth);
    }

    void WriteValue(const FormValue& v, int depth, bool inList = false) {
        Check(depth);
        switch (v.tag) {
            case ValueTag::vaNull:
                // Its tag is the end-of-list marker, so a list cannot hold it.
                if (inList)
                    Fail(QStringLiteral("a Null value inside a list"));
                Tag(v.tag);
                return;
            case ValueTag::vaInt8:
            case ValueTag::vaInt16:
            case ValueTag::vaInt32:
            case ValueTag::vaInt64:
                return Integer(v);
            default:
                break;
        }
        // Checked after the integer cases and before any byte is appended for this value.
        if (quint8(v.tag) > kLastValueTag)
            Fail(QStringLiteral("unknown value tag %1").arg(int(v.tag)));
        Tag(v.tag);
        switch (v.tag) {
            case ValueTag::vaList:
                // Items are written with inList set, so a Null among them is refused.
                for (const FormValue& item : v.list) WriteValue(item, depth + 1, true);
                out_.append('\0');
                break;
            case ValueTag::vaCurrency:
                Little<qint64>(v.integer);
                break;
            case ValueTag::vaExtended:
                // The stored ten bytes go out as they are, matching the reader's raw copy.
                out_.append(reinterpret_cast<const char*>(v.extended.bytes.data()), 10);
                break;
            case ValueTag::vaSingle: {
                const float f = float(v.real);
                quint32 bits;
                std::memcpy(&bits, &f, sizeof bits);
                Little<quint32>(bits);
                break;
            }
            case ValueTag::vaDouble:
            case ValueTag::vaDate: {
                quint64 bits;
                std::memcpy(&bits, &v.real, sizeof bits);
                Little<quint64>(bits);
                break;
            }
            case ValueTag::vaString:
            case ValueTag::vaIdent:
                ShortString(v.bytes, "a short string");
                break;
            case ValueTag::vaLString:
            case ValueTag::vaUTF8String:
            case ValueTag::vaBinary:
                Counted(v.bytes);
                break;
            case ValueTag::vaWString:
                // The count is of 16-bit units, not bytes; the reader multiplies it by 2.
                Little<quint32>(quint32(v.wide.size()));
                for (QChar c : v.wide) Little<quint16>(c.unicode());
                break;
            case ValueTag::vaSet:
                for (const QByteArray& name : v.names) {
                    if (name.isEmpty())
                        Fail(QStringLiteral("an empty name in a set"));
                    ShortString(name, "a set element");
                }
                // This zero byte is the empty name the reader stops at, which is why an empty name
                // inside the set is refused.
                out_.append('\0');
                break;
            case ValueTag::vaCollection:
                for (const FormCollectionItem& item : v.items) {
                    // Items sit one level below the collection and their properties two, the
                    // depths at which the reader counts them.
                    Check(depth + 1);
                    // The order is optional; without it the item starts directly with its list
                    // tag.
                    if (item.index)
                        Integer(*item.index, true);
                    Tag(ValueTag::vaList);
                    for (const FormProperty& p : item.properties) WriteProperty(p, depth + 2);
                    out_.append('\0');
                }
                out_.append('\0');
                break;
            default:  // vaFalse, vaTrue, vaNil carry nothing after the tag
                break;
        }
    }

    QByteArray out_;
};

}  // namespace

std::optional<QByteArray> WriteFormStream(const FormObject& root, QString* error) {
    try {
        return StreamWriter().Write(root);
    } catch (const TreeError& e) {
        // `error` may be null; it is written only on failure, with the first problem found.
        if (error)
            *error = e.message;
        return std::nullopt;
    }
}

}  // namespace ostra::ui
