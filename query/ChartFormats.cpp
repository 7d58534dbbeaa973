/*
 * Turns chart numbers into text: a fixed-point rounding with its zero decimals dropped, a
 * percentage and a comma-grouped value built on it, and a slice's share of the sum of absolute
 * values.
 */
#include "query/ChartFormats.h"

#include "store/Numbers.h"

#include <cmath>

namespace {

// Fixed decimals, halves away from zero, then the optional decimals that are zero dropped.
QString TrimmedFixed(double value, int decimals) {
    QString text = FormatFixed(value, decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // A negative value that rounds to zero trims to "-0", which is shown as "0".
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

} // namespace

QString FormatPercent(double percent) {
    return TrimmedFixed(percent, 2) + QStringLiteral(" %");
}

QString FormatGrouped(double value) {
    const QString text = TrimmedFixed(value, 3);
    // Infinity or NaN has no digits to group, so its text is returned unchanged.
    if (!std::isfinite(value))
        return text;
    const bool negative = text.startsWith(u'-');
    const qsizetype digitsBegin = negative ? 1 : 0;
    qsizetype point = text.indexOf(u'.');
    if (point < 0)
        point = text.size();
    QString intPart = text.mid(digitsBegin, point - digitsBegin);
    // Commas go in from the right so earlier positions stay valid: "1234567" takes one at 4, then
    // at 1, giving "1,234,567".
    for (qsizetype at = intPart.size() - 3; at > 0; at -= 3)
        intPart.insert(at, u',');
    return (negative ? QStringLiteral("-") : QString()) + intPart + text.mid(point);
}

double SliceShare(double value, double absoluteSum) {
    if (absoluteSum == 0)
        return 0;
    return std::fabs(value) * 100.0 / absoluteSum;
}
