/*
 * Converts typed amounts to doubles and doubles to display texts, independent of the user's
 * locale. ConvertAmount accepts only an optional sign, ASCII digits with an optional point and an
 * optional exponent. It rebuilds these as a plain number and reads it with strtod_l under the "C"
 * locale. FormatFixed works from the 15-significant-digit scientific form and rounds halves away
 * from zero by hand. The trimmed, grouped, percent and bounded forms are all built on it.
 */
#include "store/Numbers.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

bool IsDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// strtod under the "C" locale: the decimal point is always the full stop, whatever the user's locale says.
double StrtodC(const std::string& text) {
    // Built once and reused, so "1.5" reads as 1.5 even where the user's locale writes a decimal
    // comma.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text.c_str(), nullptr, cLocale);
}

} // namespace

std::optional<double> ConvertAmount(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only the plain space is trimmed; a tab or a full-width space is left in place and makes the
    // text no amount.
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;

    qsizetype i = begin;
    std::string canonical;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            canonical += '-';
        ++i;
    }
    std::string intDigits;
    std::string fracDigits;
    bool point = false;
    while (i < end && IsDigit(text[i]))
        intDigits += static_cast<char>(text[i++].unicode());
    if (i < end && text[i] == u'.') {
        point = true;
        ++i;
        while (i < end && IsDigit(text[i]))
            fracDigits += static_cast<char>(text[i++].unicode());
    }
    // A point alone is enough: "." reads as 0 and "5." as 5, while "" and "-" are no amount.
    if (intDigits.empty() && !point)
        return std::nullopt;
    std::string exponent;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        char sign = '+';
        if (i < end && (text[i] == u'+' || text[i] == u'-'))
            sign = static_cast<char>(text[i++].unicode());
        std::string digits;
        while (i < end && IsDigit(text[i]))
            digits += static_cast<char>(text[i++].unicode());
        // An exponent without digits counts as no exponent (1E reads as 1).
        if (!digits.empty()) {
            exponent.push_back('e');
            exponent.push_back(sign);
            exponent.append(digits);
        }
    }
    // Anything left over, such as the comma in "1,5" or a second point, makes the text no amount.
    if (i != end)
        return std::nullopt;

    canonical += intDigits.empty() ? "0" : intDigits;
    if (!fracDigits.empty()) {
        canonical += '.';
        canonical += fracDigits;
    }
    canonical += exponent;
    // Only the collected parts reach strtod, so its own extras such as hexadecimal, "inf" and
    // leading white space are never taken. Example: " +.5E3 " becomes "0.5e+3" and reads as 500.
    // An exponent that is too large gives infinity, which WithinAmountLimit refuses.
    return StrtodC(canonical);
}

double ConvertAmountOr(QStringView text, double fallback) {
    return ConvertAmount(text).value_or(fallback);
}

bool WithinAmountLimit(double value) {
    // NaN compares false here, so it counts as outside the limit as well.
    return std::fabs(value) <= kAmountLimit;
}

QString FormatFixed(double value, int decimals) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    // 15 significant digits: d.dddddddddddddde±x, as printf's "%.14e" writes them in the C locale (to_chars is
    // that, several times faster: the list and the export format an amount per cell).
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    std::string text(buffer, written.ptr);
    const bool negative = text[0] == '-';
    if (negative)
        text.erase(0, 1);
    const auto ePos = text.find('e');
    const int exponent = std::atoi(text.c_str() + ePos + 1);
    std::string digits = text.substr(0, 1) + text.substr(2, ePos - 2); // 15 digits, point removed

    // Place the point: `pointAt` digits stand before it.
    const int pointAt = exponent + 1;
    std::string intPart;
    std::string fracPart;
    if (pointAt <= 0) {
        intPart = "0";
        fracPart = std::string(static_cast<size_t>(-pointAt), '0') + digits;
    } else if (pointAt >= static_cast<int>(digits.size())) {
        intPart = digits + std::string(static_cast<size_t>(pointAt) - digits.size(), '0');
    } else {
        intPart = digits.substr(0, static_cast<size_t>(pointAt));
        fracPart = digits.substr(static_cast<size_t>(pointAt));
    }

    // Half away from zero on the magnitude: the first dropped digit decides.
    const auto keep = static_cast<size_t>(decimals);
    // Rounding works on the 15-digit text. With 2 decimals, 0.005 gives fracPart "00500…", and its
    // third digit 5 rounds it up to 0.01.
    bool roundUp = fracPart.size() > keep && fracPart[keep] >= '5';
    fracPart.resize(keep, '0');
    if (roundUp) {
        std::string all = intPart + fracPart;
        int k = static_cast<int>(all.size()) - 1;
        // The carry runs left through nines and may add a digit: 99.995 with 2 decimals becomes
        // "9999", then "10000", and so 100.00.
        while (k >= 0 && all[static_cast<size_t>(k)] == '9') {
            all[static_cast<size_t>(k)] = '0';
            --k;
        }
        if (k < 0)
            all.insert(all.begin(), '1');
        else
            ++all[static_cast<size_t>(k)];
        intPart = all.substr(0, all.size() - keep);
        fracPart = all.substr(all.size() - keep);
    }
    const auto firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? "0" : intPart.substr(firstNonZero);

    // A value that rounds to zero loses its minus sign: -0.001 with 2 decimals gives "0.00".
    const bool isZero = intPart == "0" && fracPart.find_first_not_of('0') == std::string::npos;
    std::string result = (negative && !isZero) ? "-" : "";
    result += intPart;
    if (keep > 0) {
        result += '.';
        result += fracPart;
    }
    return QString::fromLatin1(result.c_str());
}

namespace {

// Fixed decimals, halves away from zero, then the optional decimals that are zero dropped.
QString TrimmedFixed(double value, int decimals) {
    QString text = FormatFixed(value, decimals);
    // Trimming happens only when there is a point, so "100" keeps its zeros while "12.50" becomes
    // "12.5" and "3.00" becomes "3"; "NAN" and "INF" pass through unchanged.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

} // namespace

QString FormatPercent(double percent) {
    return TrimmedFixed(percent, 2) + QStringLiteral(" %");
}

namespace {

// At most `decimals` decimals without trailing zeros, thousands grouped with commas.
QString Grouped(double value, int decimals) {
    const QString text = TrimmedFixed(value, decimals);
    if (!std::isfinite(value))
        return text;
    const bool negative = text.startsWith(u'-');
    const qsizetype digitsBegin = negative ? 1 : 0;
    qsizetype point = text.indexOf(u'.');
    if (point < 0)
        point = text.size();
    QString intPart = text.mid(digitsBegin, point - digitsBegin);
    // A comma goes in every three digits counted from the right, never in front: "1234567.5"
    // becomes "1,234,567.5" and "123" stays as it is.
    for (qsizetype at = intPart.size() - 3; at > 0; at -= 3)
        intPart.insert(at, u',');
    return (negative ? QStringLiteral("-") : QString()) + intPart + text.mid(point);
}

} // namespace

QString FormatGrouped(double value) {
    return Grouped(value, 3);
}

QString FormatGroupedBounded(double value) {
    constexpr double kYi = 1e8;
    // The limits sit where rounding would give a ninth integer digit.
    if (!std::isfinite(value) || std::fabs(value) < 99999999.9995)
        return Grouped(value, 3);
    if (std::fabs(value) / kYi < 99999999.995)
        return Grouped(value / kYi, 2) + QStringLiteral("亿");
    // From about 1e16 even the 1e8 units would round to nine integer digits, so scientific
    // notation with two decimals is used, for example "1.23E+16".
    return QString::number(value, 'E', 2);
}

double SliceShare(double value, double absoluteSum) {
    // A zero sum gives 0 instead of dividing by zero. Otherwise the share is taken of the
    // magnitude, so -30 out of a sum of 120 is 25.
    if (absoluteSum == 0)
        return 0;
    return std::fabs(value) * 100.0 / absoluteSum;
}
