// The amount conversion and the number formats.
#include "store/Numbers.h"
#include "support/Fixture.h"

#include <QApplication>

#include <cmath>
#include <limits>

// Table-driven checks of ConvertAmount, ConvertAmountOr, FormatFixed, Format1, Format2 and
// FormatGroupedBounded.
class TestNumbers : public QObject {
    Q_OBJECT
private slots:
    void convert_data();
    void convert();
    void format_data();
    void format();
    void formatIsLocaleIndependent();
    void boundedLegendAmounts_data();
    void boundedLegendAmounts();
    void fuzzRegressions_data();
    void fuzzRegressions();
};

void TestNumbers::convert_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");
    // For rows whose isNumber is false, convert never compares value; it checks only has_value and
    // the 999999999 fallback.
    const double nan = 0;
    QTest::newRow("integer") << "12" << true << 12.0;
    QTest::newRow("decimal") << "12.5" << true << 12.5;
    QTest::newRow("negative") << "-12.5" << true << -12.5;
    QTest::newRow("plus sign") << "+5" << true << 5.0;
    QTest::newRow("trailing point") << "5." << true << 5.0;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    // A point with no digits still counts as a number and reads as zero; a lone sign does not, as
    // the rows below show.
    QTest::newRow("lone point") << "." << true << 0.0;
    QTest::newRow("minus point") << "-." << true << 0.0;
    QTest::newRow("blanks around") << " 12 " << true << 12.0;
    QTest::newRow("exponent") << "1E3" << true << 1000.0;
    QTest::newRow("lower exponent with sign") << "2.5e-1" << true << 0.25;
    // A dangling exponent marker, with or without a sign, is ignored rather than rejected, so "1E"
    // reads as 1.
    QTest::newRow("exponent without digits") << "1E" << true << 1.0;
    QTest::newRow("exponent sign without digits") << "1e+" << true << 1.0;
    QTest::newRow("nine nines") << "999999999" << true << 999999999.0;
    QTest::newRow("empty") << "" << false << nan;
    QTest::newRow("only blanks") << "   " << false << nan;
    QTest::newRow("lone minus") << "-" << false << nan;
    QTest::newRow("lone plus") << "+" << false << nan;
    QTest::newRow("two points") << "1.2.3" << false << nan;
    QTest::newRow("trailing minus") << "5-" << false << nan;
    QTest::newRow("inner minus") << "1-2" << false << nan;
    QTest::newRow("double minus") << "--1" << false << nan;
    QTest::newRow("letters") << "12abc" << false << nan;
    QTest::newRow("thousands comma") << "1,000" << false << nan;
    QTest::newRow("decimal comma") << "1,5" << false << nan;
    // Only spaces are trimmed; a tab makes the text invalid.
    QTest::newRow("tab around") << "\t12" << false << nan;
    QTest::newRow("inner blank") << "1 2" << false << nan;
    QTest::newRow("exponent alone") << "E5" << false << nan;
    // ".E5" reads as 0, while "E5" alone is rejected.
    QTest::newRow("point then exponent") << ".E5" << true << 0.0;
    // Only ASCII digits count.
    QTest::newRow("full-width digits") << QString::fromUtf8("１２") << false << nan;
    QTest::newRow("hex") << "0x10" << false << nan;
    QTest::newRow("inf word") << "inf" << false << nan;
}

void TestNumbers::convert() {
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    const auto result = ConvertAmount(text);
    QCOMPARE(result.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*result, value);
    // Returns the parsed value, or the given default of 999999999 for every rejected text.
    QCOMPARE(ConvertAmountOr(text, 999999999), isNumber ? value : 999999999.0);
}

void TestNumbers::format_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << 1 << "0.0";
    QTest::newRow("whole") << 12.0 << 1 << "12.0";
    // Halves round away from zero: 3.25 gives 3.3 and -0.25 gives -0.3, even though 3.25 is exact
    // in binary.
    QTest::newRow("half up") << 3.25 << 1 << "3.3";
    QTest::newRow("negative half") << -7.5 << 1 << "-7.5";
    QTest::newRow("negative half away") << -0.25 << 1 << "-0.3";
    // A negative that rounds to zero prints without a minus sign: -0.04 gives 0.0.
    QTest::newRow("tiny negative") << -0.04 << 1 << "0.0";
    QTest::newRow("eight digits") << 12345678.0 << 1 << "12345678.0";
    QTest::newRow("nine nines") << 999999999.0 << 1 << "999999999.0";
    QTest::newRow("carry") << 9.96 << 1 << "10.0";
    QTest::newRow("two: zero") << 0.0 << 2 << "0.00";
    QTest::newRow("two: 12.5") << 12.5 << 2 << "12.50";
    QTest::newRow("two: 0.125") << 0.125 << 2 << "0.13";
    // As doubles, 2.675 and 1.005 sit slightly below their decimal texts, yet they round up to
    // 2.68 and 1.01.
    QTest::newRow("two: 2.675") << 2.675 << 2 << "2.68";
    QTest::newRow("two: 1.005") << 1.005 << 2 << "1.01";
    // In binary, 0.1+0.2 is 0.30000000000000004, which still prints as 0.30.
    QTest::newRow("two: 0.1+0.2") << 0.1 + 0.2 << 2 << "0.30";
    QTest::newRow("two: -7.5") << -7.5 << 2 << "-7.50";
    QTest::newRow("two: 12.8 sum") << 12.5 + 0.1 + 0.2 << 2 << "12.80";
    // Large values print in full positional form, with no exponent.
    QTest::newRow("large") << 1e20 << 1 << "100000000000000000000.0";
    QTest::newRow("small") << 1e-20 << 2 << "0.00";
}

void TestNumbers::format() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(FormatFixed(value, decimals), expected);
}

void TestNumbers::formatIsLocaleIndependent() {
    // A locale with a decimal comma changes neither reading nor writing.
    const QByteArray old = setlocale(LC_ALL, nullptr);
    if (setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        QSKIP("de_DE locale not installed");
    QCOMPARE(*ConvertAmount(u"12.5"), 12.5);
    QCOMPARE(Format1(12.5), QStringLiteral("12.5"));
    setlocale(LC_ALL, old.constData());
}

void TestNumbers::boundedLegendAmounts_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("as grouped") << 1234.5 << "1,234.5";
    QTest::newRow("largest as grouped") << 99999999.999 << "99,999,999.999";
    QTest::newRow("negative largest as grouped") << -99999999.999 << "-99,999,999.999";
    // Up to 99,999,999.999 the value is grouped with commas. Once it rounds to a hundred million
    // it switches to the 亿 unit, so 99999999.9996 gives 1亿.
    QTest::newRow("rounds to a hundred million") << 99999999.9996 << "1亿";
    QTest::newRow("hundreds of millions") << 123456789.0 << "1.23亿";
    // In 亿 units at most two decimals are kept and trailing zeros are dropped. For example,
    // 123456789 / 1e8 = 1.23456789 gives 1.23, and 1e15 gives 10,000,000 with no decimals.
    QTest::newRow("hundred billions") << 123456789012.5 << "1,234.57亿";
    QTest::newRow("negative") << -1e15 << "-10,000,000亿";
    QTest::newRow("largest in 亿") << 9999999999999999.0 * 0.999 << "99,900,000亿";
    // From 1e16 upward, exponent form with two decimals is used.
    QTest::newRow("beyond: exponent") << 1e16 << "1.00E+16";
    QTest::newRow("largest double") << std::numeric_limits<double>::max() << "1.80E+308";
    QTest::newRow("negative largest double") << -std::numeric_limits<double>::max() << "-1.80E+308";
    QTest::newRow("infinite") << inf << "INF";
    QTest::newRow("negative infinite") << -inf << "-INF";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "NAN";
}

void TestNumbers::boundedLegendAmounts() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    const QString text = FormatGroupedBounded(value);
    QCOMPARE(text, expected);
    // Every result must fit in 16 characters; "-99,999,999.999", the longest grouped form here, is
    // 15.
    QVERIFY(text.size() <= 16);
}

// Inputs the fuzz target exercised at the edges of the rules: text in, one- and two-decimal texts out.
void TestNumbers::fuzzRegressions_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("oneDecimal");
    QTest::addColumn<QString>("twoDecimals");
    // A value too small to represent reads as zero, and one too large reads as infinity, which
    // both formats print as INF.
    QTest::newRow("underflow reads as zero") << "1e-400"
                                             << "0.0"
                                             << "0.00";
    QTest::newRow("overflow reads as infinite") << "1e400"
                                                << "INF"
                                                << "INF";
    QTest::newRow("negative overflow") << "-1E999"
                                       << "-INF"
                                       << "-INF";
    // At one decimal, -0.05 rounds away from zero to -0.1.
    QTest::newRow("negative half of a tenth") << "-0.05"
                                              << "-0.1"
                                              << "-0.05";
    QTest::newRow("carry into a new digit") << "9.995"
                                            << "10.0"
                                            << "10.00";
    // Leading zeros are accepted, and 0.950 rounds to 1.0 at one decimal.
    QTest::newRow("leading zeros") << "000.950"
                                   << "1.0"
                                   << "0.95";
    // The 17-digit text reads as the nearest double, exactly 1e17.
    QTest::newRow("seventeen digits") << "99999999999999995"
                                      << "100000000000000000.0"
                                      << "100000000000000000.00";
    // An exponent written with many leading zeros still reads as 1, so the text means 10.
    QTest::newRow("huge exponent digits") << "1e0000000000000000000001"
                                          << "10.0"
                                          << "10.00";
    // Prints as 0.05 at two decimals and as 0.1 at one.
    QTest::newRow("many fraction digits") << "0.04999999999999999999"
                                          << "0.1"
                                          << "0.05";
    // Negative zero prints without a sign.
    QTest::newRow("negative zero") << "-0"
                                   << "0.0"
                                   << "0.00";
    // Like ".E5", a point with a bare e reads as zero.
    QTest::newRow("point and exponent only") << ".e"
                                             << "0.0"
                                             << "0.00";
}

void TestNumbers::fuzzRegressions() {
    QFETCH(QString, text);
    QFETCH(QString, oneDecimal);
    QFETCH(QString, twoDecimals);
    const auto value = ConvertAmount(text);
    // Every row must parse; both formats then run on the parsed double.
    QVERIFY(value.has_value());
    QCOMPARE(Format1(*value), oneDecimal);
    QCOMPARE(Format2(*value), twoDecimals);
}

VANTORA_TEST_MAIN(TestNumbers)
#include "tst_numbers.moc"
