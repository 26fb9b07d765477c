// Numbers of the readable form text: extended floats in the fixed 21-digit layout of the
// reference converter ("-1.25000000000000000000E+0000"), the other float kinds in their
// shortest exact form, and the conversions back.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

#include "form_stream/form_value.h"

namespace ostra::ui {

// Sign (space or '-'), 21 significant digits, four-digit exponent: correctly rounded, so the
// text reads back to the same 80-bit value. Infinities and NaNs as "+Inf", "-Inf", "Nan",
// right-aligned in the same width.
QByteArray FormatExtended(const Extended80& e);
// The shortest decimal text that reads back to the same value.
QByteArray FormatShortest(double v);
QByteArray FormatShortest(float v);
// A currency's stored count of 1/10000 as an exact decimal ("12.3456", "-0.5", "7").
QByteArray FormatCurrency(qint64 units);

// Decimal float texts ("-1.5", "2E10", "6.02E+23"); empty when malformed or out of range.
std::optional<long double> ParseLongDouble(QByteArrayView text);
std::optional<double> ParseDouble(QByteArrayView text);
std::optional<float> ParseFloat(QByteArrayView text);
// Rounds to the nearest 1/10000; empty beyond the currency range.
std::optional<qint64> ParseCurrency(QByteArrayView text);

}  // namespace ostra::ui
