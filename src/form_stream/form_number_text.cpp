#include "form_stream/form_number_text.h"

#include <QtEndian>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include <locale.h>

namespace ostra::ui {
namespace {

// The field width of a formatted extended: sign, 21 digits, point, "E", exponent sign, 4 digits.
constexpr int kExtendedWidth = 29;

QByteArray RightAligned(const char* text) {
    QByteArray s(text);
    return QByteArray(kExtendedWidth - s.size(), ' ') + s;
}

template <typename T>
QByteArray Shortest(T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QByteArray(buf, r.ptr - buf);
}

// The C library's conversions honour the process locale (a comma in some); the form text
// always uses a point, so they run under the "C" locale.
locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

// Accepts only what the form text's lexer produces: an optional '-', digits, an optional
// fraction and an optional exponent. Overflow fails; underflow gives the nearest tiny value.
template <typename T, typename Convert>
std::optional<T> ParseWith(QByteArrayView text, Convert convert) {
    const std::string s(text.data(), size_t(text.size()));
    size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i])))
        return std::nullopt;
    char* end = nullptr;
    const T v = convert(s.c_str(), &end, CLocale());
    if (end != s.c_str() + s.size() || std::isinf(v))
        return std::nullopt;
    return v;
}

}  // namespace

QByteArray FormatExtended(const Extended80& e) {
    const quint64 mantissa = qFromLittleEndian<quint64>(e.bytes.data());
    const quint16 top = qFromLittleEndian<quint16>(e.bytes.data() + 8);
    const bool negative = top & 0x8000;
    const int exponent = top & 0x7FFF;
    const bool integerBit = mantissa >> 63;
    if (exponent == 0x7FFF && mantissa == (quint64(1) << 63))
        return RightAligned(negative ? "-Inf" : "+Inf");
    // Patterns the processor refuses as operands (unnormals, pseudo-infinities) print as NaN.
    if (exponent == 0x7FFF || (exponent != 0 && !integerBit))
        return RightAligned("Nan");

    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(ToLongDouble(e)),
                           std::chars_format::scientific, 20);
    const std::string s(buf, r.ptr);  // "d.ddddddddddddddddddddde+XX"
    const size_t ePos = s.find('e');
    QByteArray out;
    out.append(negative ? '-' : ' ');
    out.append(s.data(), qsizetype(ePos));
    out.append('E');
    out.append(s[ePos + 1]);
    const std::string digits = s.substr(ePos + 2);
    out.append(QByteArray(qMax(0, 4 - int(digits.size())), '0'));
    out.append(digits.data(), qsizetype(digits.size()));
    return out;
}

QByteArray FormatShortest(double v) {
    return Shortest(v);
}

QByteArray FormatShortest(float v) {
    return Shortest(v);
}

QByteArray FormatCurrency(qint64 units) {
    // Work in unsigned magnitude so that the most negative value needs no special case.
    const bool negative = units < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(units) : quint64(units);
    QByteArray out = negative ? "-" : "";
    out += QByteArray::number(magnitude / 10000);
    QByteArray fraction = QByteArray::number(magnitude % 10000).rightJustified(4, '0');
    while (fraction.endsWith('0')) fraction.chop(1);
    if (!fraction.isEmpty())
        out += '.' + fraction;
    return out;
}

std::optional<long double> ParseLongDouble(QByteArrayView text) {
    return ParseWith<long double>(text, strtold_l);
}

std::optional<double> ParseDouble(QByteArrayView text) {
    return ParseWith<double>(text, strtod_l);
}

std::optional<float> ParseFloat(QByteArrayView text) {
    return ParseWith<float>(text, strtof_l);
}

std::optional<qint64> ParseCurrency(QByteArrayView text) {
    auto v = ParseLongDouble(text);
    if (!v)
        return std::nullopt;
    const long double units = std::nearbyint(*v * 10000);
    // 2^63 is exact in long double; anything at or beyond it does not fit.
    constexpr long double kLimit = 9223372036854775808.0L;
    if (!(units < kLimit && units >= -kLimit))
        return std::nullopt;
    return qint64(units);
}

}  // namespace ostra::ui
