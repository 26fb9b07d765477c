#include "platform/ansi_text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "ostra/build_config.h"

namespace ostra::platform {
namespace {

// One iconv conversion; `onInvalid` decides what replaces an input sequence the target cannot
// express and how many input bytes it spans.
class Converter {
  public:
    Converter(const QByteArray& to, const QByteArray& from)
        : cd_(iconv_open(to.constData(), from.constData())) {}
    ~Converter() {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of `in`; returns the output and counts the sequences that had to be replaced.
    template <typename SkipFn>
    QByteArray run(const QByteArray& in, const QByteArray& replacement, SkipFn skipLength,
                   int* replaced) {
        QByteArray out;
        out.reserve(in.size() * 2 + 8);
        char* src = const_cast<char*>(in.constData());
        size_t srcLeft = size_t(in.size());
        char buffer[1024];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, int(dst - buffer));
            if (r != size_t(-1))
                break;
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: replace one input sequence and go on.
            size_t skip = std::min(srcLeft, std::max<size_t>(1, skipLength(src, srcLeft)));
            src += skip;
            srcLeft -= skip;
            out.append(replacement);
            if (replaced)
                ++*replaced;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

  private:
    iconv_t cd_;
};

size_t Utf8SequenceLength(const char* p, size_t left) {
    auto c = static_cast<unsigned char>(*p);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    return std::min(n, left);
}

QByteArray EncodeCounting(const QString& text, int* replaced) {
    Converter c(AnsiCodePage().toLatin1(), "UTF-8");
    if (!c.valid()) {
        // An unknown code page name: fall back to Latin-1 so records stay readable.
        return text.toLatin1();
    }
    return c.run(text.toUtf8(), "?", Utf8SequenceLength, replaced);
}

}  // namespace

QString AnsiCodePage() {
    static const QString page = [] {
        QByteArray fromEnv = qgetenv("OSTRA_ANSI_CODEPAGE");
        return fromEnv.isEmpty() ? QString::fromLatin1(build::kAnsiCodePage)
                                 : QString::fromLatin1(fromEnv);
    }();
    return page;
}

QByteArray ToAnsi(const QString& text) {
    return EncodeCounting(text, nullptr);
}

bool CanEncodeAnsi(const QString& text) {
    int replaced = 0;
    EncodeCounting(text, &replaced);
    return replaced == 0;
}

QString FromAnsi(const QByteArray& bytes) {
    Converter c("UTF-8", AnsiCodePage().toLatin1());
    if (!c.valid())
        return QString::fromLatin1(bytes);
    QByteArray utf8 = c.run(
        bytes, QByteArray("\xEF\xBF\xBD"), [](const char*, size_t) { return size_t(1); }, nullptr);
    return QString::fromUtf8(utf8);
}

}  // namespace ostra::platform
