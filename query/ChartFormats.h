#pragma once
// The two number formats of the charts: a pie slice's share "##0.## %" and a legend value "#,##0.###".

#include <QString>

// At most two decimals without trailing zeros, then " %": 25 -> "25 %", 12.5 -> "12.5 %", 0 -> "0 %".
QString FormatPercent(double percent);

// Thousands grouped with commas, at most three decimals without trailing zeros: 1234.5 -> "1,234.5".
QString FormatGrouped(double value);

// A slice's share of the pie: |value| * 100 / sum of |values|, 0 when that sum is 0.
double SliceShare(double value, double absoluteSum);
