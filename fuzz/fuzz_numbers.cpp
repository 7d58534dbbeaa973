// Fuzz target for the amount conversion and the number formats, checked against independent references:
// a regular-expression reading of the amount rules, and exact integer rounding of the 15-digit decimal value.
#include "store/Numbers.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <string>

namespace {

// Rebuilds the match as sign, whole digits (or 0), point, fraction and a trailing 0, and adds the
// exponent only when it has digits, so an empty "e" is accepted and ignored; for example " -.5e"
// becomes "-0.50" and reads as -0.5.
std::optional<double> ReferenceConvert(const std::string& text) {
    static const std::regex amount(R"(^ *([+-]?)([0-9]*)(\.?)([0-9]*)(?:[eE]([+-]?)([0-9]*))? *$)");
    std::smatch m;
    if (!std::regex_match(text, m, amount))
        return std::nullopt;
    if (m[2].length() == 0 && m[3].length() == 0)
        return std::nullopt; // neither a digit nor the point before the exponent
    std::string number = m[1].str() + (m[2].length() ? m[2].str() : "0") + "." + m[4].str() + "0";
    if (m[6].length())
        number += "e" + m[5].str() + m[6].str();
    // Read in the C locale so the point never depends on the process locale.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(number.c_str(), nullptr, c);
}

// value = mantissa * 10^(exponent10), mantissa with 15 digits; rounds half away from zero to `decimals`.
std::string ReferenceFormat(double value, int decimals) {
    char buffer[64];
    // %.14e gives 15 significant digits; for 2.5 that is "2.50000000000000e+00", whose digits make
    // the mantissa 250000000000000 with exponent 0 - 14 = -14.
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    const bool negative = buffer[0] == '-';
    const char* p = buffer + (negative ? 1 : 0);
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            digits += *p;
    const int exponent = std::atoi(p + 1) - 14;
    __int128 mantissa = std::strtoll(digits.c_str(), nullptr, 10);
    const int shift = exponent + decimals; // scaled = mantissa * 10^shift
    __int128 scaled;
    if (shift >= 0) {
        scaled = mantissa;
        for (int i = 0; i < shift; ++i)
            scaled *= 10;
    } else {
        __int128 divisor = 1;
        // With 2.5 and two decimals the shift is -12, so the divisor is 10^12 and the result is
        // 250. Shifts past 30 digits are not scaled and give "skip".
        for (int i = 0; i < -shift && divisor < (__int128)1e30; ++i)
            divisor *= 10;
        if (-shift > 30)
            return "skip";
        scaled = mantissa / divisor;
        // The mantissa has no sign here, so rounding up on a remainder of at least half rounds
        // half away from zero.
        if (2 * (mantissa % divisor) >= divisor)
            ++scaled;
    }
    std::string body;
    for (__int128 s = scaled; s > 0; s /= 10)
        body.insert(body.begin(), static_cast<char>('0' + static_cast<int>(s % 10)));
    // Pads so that a digit stands before the point: 5 with two decimals becomes "005", then
    // "0.05". Zero becomes "0.00".
    while (static_cast<int>(body.size()) <= decimals)
        body.insert(body.begin(), '0');
    if (decimals > 0)
        body.insert(body.end() - decimals, '.');
    // A value that rounds to zero gets no minus sign.
    return (negative && scaled != 0 ? "-" : "") + body;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Latin-1 maps each byte to one character, so both readers see the same text.
    const QString qtext = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    const std::optional<double> got = ConvertAmount(qtext);
    const std::optional<double> want = ReferenceConvert(text);
    if (got.has_value() != want.has_value())
        std::abort();
    if (!got)
        return 0;
    // Two NaNs count as a match.
    if (!(std::isnan(*got) && std::isnan(*want)) && *got != *want)
        std::abort();
    // Formats are compared only for finite amounts up to 1e22.
    if (!std::isfinite(*got) || std::fabs(*got) > 1e22)
        return 0;
    for (int decimals : {1, 2}) {
        const std::string reference = ReferenceFormat(*got, decimals);
        if (reference != "skip" && FormatFixed(*got, decimals).toStdString() != reference) {
            std::fprintf(stderr, "format mismatch for %.17g: %s vs %s\n", *got,
                         FormatFixed(*got, decimals).toStdString().c_str(), reference.c_str());
            std::abort();
        }
    }
    return 0;
}
