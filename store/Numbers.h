#pragma once
// Number texts: the amount conversion every part uses, and the fixed-point formats "0.0" and "0.00".

#include <QString>
#include <QStringView>

#include <optional>

// Reads an amount text: blanks (code 32) around, optional sign, digits with an optional point (at least one
// digit or the point), optional exponent E with optional sign and possibly no digits. Nothing else.
// Returns no value for a text that is not a number; a number beyond a double comes back infinite.
std::optional<double> ConvertAmount(QStringView text);

// ConvertAmount with a fallback for texts that are not numbers.
double ConvertAmountOr(QStringView text, double fallback);

// ConvertAmount that raises "'%s' is not a valid floating point value" for a text that is not a number.
double ConvertAmountOrThrow(const QString& text);

// Fixed-point text with the given number of decimals, halves away from zero, decided on the decimal value a
// person reads (the double taken to 15 significant digits first), so 2.675 gives 2.68 and 0.1 + 0.2 gives 0.30.
QString FormatFixed(double value, int decimals);

inline QString Format1(double value) {
    return FormatFixed(value, 1);
} // "0.0"
inline QString Format2(double value) {
    return FormatFixed(value, 2);
} // "0.00"

// The full-width yen sign put before shown totals and list amounts.
inline const QString kYen = QStringLiteral("\uFFE5");
