#pragma once
// Number texts: the amount conversion every part uses, the fixed-point formats "0.0" and "0.00", the amount text
// with its yen sign, and the two formats of the charts.

#include <QString>
#include <QStringView>

#include <optional>

// Reads an amount text: blanks (code 32) around, optional sign, digits with an optional point (at least one
// digit or the point), optional exponent E with optional sign and possibly no digits. Nothing else.
// Returns no value for a text that is not a number; a number beyond a double comes back infinite.
std::optional<double> ConvertAmount(QStringView text);

// ConvertAmount with a fallback for texts that are not numbers.
double ConvertAmountOr(QStringView text, double fallback);

// The largest magnitude an amount or a day's total may have. Far beyond any household's spending, and far enough
// inside a double that the sums of a lifetime of days stay exact to the cent and never become infinite.
inline constexpr double kAmountLimit = 1e12;

// |value| <= kAmountLimit; false for infinities and NaN.
bool WithinAmountLimit(double value);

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

// An amount as the day view's total and the query list show it: "￥" and "0.0".
inline QString AmountText(double value) {
    return kYen + Format1(value);
}

// A pie slice's share "##0.## %": at most two decimals without trailing zeros, then " %" (25 -> "25 %",
// 12.5 -> "12.5 %", 0 -> "0 %").
QString FormatPercent(double percent);

// A legend value "#,##0.###": thousands grouped with commas, at most three decimals without trailing zeros
// (1234.5 -> "1,234.5").
QString FormatGrouped(double value);

// A legend amount of bounded length (at most 16 characters): "#,##0.###" below a hundred million, then in units
// of 亿 "#,##0.##亿" (123456789012.5 -> "1,234.57亿"), then "0.00E+00"; INF and NAN as FormatFixed writes them.
QString FormatGroupedBounded(double value);

// A slice's share of the pie: |value| * 100 / sum of |values|, 0 when that sum is 0.
double SliceShare(double value, double absoluteSum);
