// The store: connecting, the missing and the unopenable ledger, statements and their parameters.
#include "store/Catalogue.h"
#include "store/DayRecord.h"
#include "store/Query.h"
#include "store/Statements.h"
#include "store/UDM.h"
#include "store/Un_function.h"
#include "support/Fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>

#include <cstdio>
#include <cstring>
#include <limits>

// Each private slot runs as one test function; a slot ending in _data fills the table of rows for
// the slot of the same name, which reads each row's values with QFETCH and runs once per row.
class TestStore : public QObject {
    Q_OBJECT
private slots:
    void missingLedgerShowsItsMessageAndEnds();
    void unopenableLedgerReportsOnceThenEveryStatement_data();
    void unopenableLedgerReportsOnceThenEveryStatement();
    void ledgerFoundFromAnotherCurrentDirectory();
    void standardErrorText_data();
    void standardErrorText();
    void trimming_data();
    void trimming();
    void dateParametersIgnoreTheLocale();
    void badDateTextIsRefused();
    void dateTextsReadAsTheGeneralParserReadsThem_data();
    void dateTextsReadAsTheGeneralParserReadsThem();
    void fieldsReadByNameInAnyOrder_data();
    void fieldsReadByNameInAnyOrder();
    void rndShufflesEveryTip();
    void sumsOverNoRowsReadAsZero();
    void oneStatementSumsEqualTheSeparateOnes_data();
    void oneStatementSumsEqualTheSeparateOnes();
    void rangeDaysReadStraightFromSqlite_data();
    void rangeDaysReadStraightFromSqlite();
    void storedTextAmountReadsAsTheSumReadsIt_data();
    void storedTextAmountReadsAsTheSumReadsIt();
    void amountsAreStoredAsNumbersNeverText();
    void storedValuesReadAsSqliteReadsThem_data();
    void storedValuesReadAsSqliteReadsThem();
    void saveStatementsMatchTheirText();
    void ledgerChangedWhileRunning_data();
    void ledgerChangedWhileRunning();
};

// The fixture's ledger file is deleted before DataModuleCreate runs, so startup finds no ledger at
// all; the expected result is exactly one error box, a termination request, and a connection left
// closed.
void TestStore::missingLedgerShowsItsMessageAndEnds() {
    LedgerFixture fixture(false);
    QFile::remove(fixture.DbPath());
    FrmDM->DataModuleCreate();
    QVERIFY(DatabaseMissing());
    QVERIFY(TerminationRequested());
    QCOMPARE(Boxes().History().size(), 1);
    const ShownBox box = Boxes().History().first();
    // This caption is a fixed literal, unlike the unopenable case below, which is checked against
    // ApplicationTitle().
    QCOMPARE(box.caption, QStringLiteral("系统提示"));
    QCOMPARE(box.icon, BoxIcon::Error);
    // Only the start of the message is compared, so whatever follows the final colon is not pinned
    // here.
    QVERIFY(box.text.startsWith(QStringLiteral("系统加载项失败！，请联系Pavoline软件工作室\r联系电话：")));
    QVERIFY(!FrmDM->ADOCon().isOpen());
}

// Two ways to leave a path that exists but cannot be opened as a ledger: a file holding 4096 'x'
// bytes, or a directory.
void TestStore::unopenableLedgerReportsOnceThenEveryStatement_data() {
    QTest::addColumn<bool>("asDirectory");
    QTest::newRow("text file") << false;
    QTest::newRow("directory") << true;
}

void TestStore::unopenableLedgerReportsOnceThenEveryStatement() {
    QFETCH(bool, asDirectory);
    LedgerFixture fixture(false);
    QFile::remove(fixture.DbPath());
    if (asDirectory) {
        QVERIFY(QDir().mkdir(fixture.DbPath()));
    } else {
        QFile garbage(fixture.DbPath());
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, 'x'));
    }
    // After Guarded returns, exactly one error box under ApplicationTitle() is expected and no
    // termination request, which is where this case parts from the missing-ledger case above.
    Guarded([] { FrmDM->DataModuleCreate(); });
    QCOMPARE(Boxes().History().size(), 1);
    QCOMPARE(Boxes().History().first().caption, ApplicationTitle());
    QCOMPARE(Boxes().History().first().icon, BoxIcon::Error);
    QVERIFY(!TerminationRequested());

    // Every later statement tries again and reports the same kind of error.
    Query query;
    query.SetSql(Sql::LoginCheck);
    query.BindText(QStringLiteral("p1"), QStringLiteral("Tobrin"));
    query.BindText(QStringLiteral("p2"), QStringLiteral("735"));
    // The statement is opened after the failed startup, and Open must throw VError rather than
    // return quietly.
    QVERIFY_THROWS_EXCEPTION(VError, query.Open());
}

// The fixture's ledger must be found while the working directory is an unrelated temporary one,
// and ConnectionString() must equal the fixture's full path, so the lookup cannot rely on a path
// relative to the working directory.
void TestStore::ledgerFoundFromAnotherCurrentDirectory() {
    LedgerFixture fixture(false);
    QTemporaryDir elsewhere;
    const QString old = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    FrmDM->DataModuleCreate();
    // Restored before any check, since a failing QVERIFY returns from the slot and would leave
    // later tests running in a directory that QTemporaryDir removes when it goes out of scope.
    QDir::setCurrent(old);
    QVERIFY(!DatabaseMissing());
    QVERIFY(FrmDM->ADOCon().isOpen());
    QCOMPARE(ConnectionString(), fixture.DbPath());
}

// The rows show that the point is not decided by comparing character codes with '.' (0x2E): '!'
// (0x21) ends a sentence, but '\'' (0x27), which also sorts below the point, and '5' (0x35) do
// not. Only the exact closers '.', '!', '。', '！' and '？' leave the text as it is.
void TestStore::standardErrorText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "no such table: tbl_show"
                            << "no such table: tbl_show.";
    QTest::newRow("already a point") << "done."
                                     << "done.";
    QTest::newRow("exclamation sorts before point") << "bad!"
                                                    << "bad!";
    QTest::newRow("closing quote sorts before point") << "'x' is not a valid date"
                                                      << "'x' is not a valid date.";
    QTest::newRow("digit sorts after point") << "code 5"
                                             << "code 5.";
    QTest::newRow("Chinese") << QStringLiteral("金额超出范围") << QStringLiteral("金额超出范围.");
    // A Chinese sentence that has ended takes no ASCII point after its own.
    QTest::newRow("full-width full stop") << QStringLiteral("本日合计超出了可保存的范围，本日未保存。")
                                          << QStringLiteral("本日合计超出了可保存的范围，本日未保存。");
    QTest::newRow("full-width exclamation") << QStringLiteral("保存失败！") << QStringLiteral("保存失败！");
    QTest::newRow("full-width question") << QStringLiteral("确定吗？") << QStringLiteral("确定吗？");
    // A full-width comma does not close a sentence, so it still gets the point.
    QTest::newRow("full-width comma still gets one") << QStringLiteral("金额，") << QStringLiteral("金额，.");
    // Only the last character counts; a full-width stop earlier in the text does not matter.
    QTest::newRow("full-width stop inside, letter last")
        << QStringLiteral("失败。code 5") << QStringLiteral("失败。code 5.");
    // Empty text gets no point at all.
    QTest::newRow("empty") << ""
                           << "";
}

// The text is checked twice: through StandardErrorText directly, and as a thrown VError whose
// message ends up in the single box that Guarded leaves, with the same ending and the
// application's caption.
void TestStore::standardErrorText() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(StandardErrorText(text), shown);
    ScriptedBoxes boxes;
    Guarded([&] { throw VError(text); });
    QCOMPARE(Boxes().History().size(), 1);
    QCOMPARE(Boxes().History().first().text, shown);
    // The caption is pinned as a literal, so any change to the title text must be made here as
    // well.
    QCOMPARE(Boxes().History().first().caption, QStringLiteral("Pavoline家庭理财通-Tobrinv1.0"));
}

// The rows strip leading and trailing ASCII blanks and control characters such as \x01 and \x1f,
// keep inner newlines, and leave U+3000 in place; QString::trimmed would fail two of these rows,
// because it removes U+3000 and keeps \x01.
void TestStore::trimming_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("blanks") << "  Tobrin  "
                            << "Tobrin";
    QTest::newRow("control characters") << QString("\t\r\n\x01x y\x1f\n") << "x y";
    QTest::newRow("inner kept") << " a \n b "
                                << "a \n b";
    QTest::newRow("only blanks") << " \t "
                                 << "";
    QTest::newRow("ideographic space is no blank")
        << QStringLiteral("\u3000a\u3000") << QStringLiteral("\u3000a\u3000");
}

void TestStore::trimming() {
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(TrimText(text), trimmed);
}

// One day is stored as the ISO text '2010-04-01' and is loaded back under English, German and
// Chinese default locales; the bound date must match the stored text whatever the locale's own
// date format is.
void TestStore::dateParametersIgnoreTheLocale() {
    LedgerFixture fixture;
    fixture.Exec(QStringLiteral("insert into tbl_record (Redate, R_heji) values ('2010-04-01', 5)"));
    // A copy of the default locale taken before the loop, so the last setDefault can be undone
    // afterwards.
    const QLocale old;
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German),
                                  QLocale(QLocale::Chinese, QLocale::China)}) {
        QLocale::setDefault(locale);
        Query query;
        query.SetSql(Sql::LoadDay);
        query.BindDate(QStringLiteral("p1"), DateParam(QStringLiteral("2010-04-01")));
        query.Open();
        QVERIFY2(query.Found(), qPrintable(locale.name()));
        QCOMPARE(query.FieldDouble(QStringLiteral("R_heji")), 5.0);
    }
    QLocale::setDefault(old);
}

void TestStore::badDateTextIsRefused() {
    // An impossible day, another field order, and the empty text must each throw a VError that
    // quotes the input; for the empty text the message reads "'' is not a valid date".
    for (const QString& text : {QStringLiteral("2010-02-30"), QStringLiteral("01/04/2010"), QString()}) {
        try {
            DateParam(text);
            // Reached only if DateParam returned normally, which counts as a failure.
            QFAIL("no error");
        } catch (const VError& e) {
            QCOMPARE(e.Text(), QStringLiteral("'%1' is not a valid date").arg(text));
        }
    }
}

void TestStore::dateTextsReadAsTheGeneralParserReadsThem_data() {
    QTest::addColumn<QString>("text");
    // The rows mix valid dates, the years 0001 and 9999, a 29 February in a non-leap year,
    // out-of-range months and days, stray blanks, a sign, another separator and a trailing letter;
    // each row is named by its own text.
    for (const char* text : {"2010-04-01", "1899-12-30", "2024-02-29", "9999-12-31", "0001-01-01", "2023-02-29",
                             "2010-13-01", "2010-00-10", "2010-04-00", "2010-04-32", "0000-01-01", "2010-4-01x",
                             "2010/04/01", "2010-04-1 ", " 2010-04-01", "+010-04-01", "2010-04-0a"})
        QTest::newRow(text) << QString::fromLatin1(text);
    // Whatever QDate::fromString makes of non-ASCII digits, DateParam has to do the same.
    QTest::newRow("full-width digits") << QStringLiteral("２０１０-04-01");
}

void TestStore::dateTextsReadAsTheGeneralParserReadsThem() {
    // The direct reading of the usual text must agree with the general parser on every text, valid or not.
    QFETCH(QString, text);
    // This is the reference reading: an invalid result here means DateParam must refuse the text.
    const QDate expected = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    try {
        const QDate read = DateParam(text);
        // Both directions are covered: an accepted text must be accepted by the reference and give
        // the same day, and a refused text must be invalid for the reference.
        QVERIFY2(expected.isValid(), "a text the parser refuses was read as a date");
        QCOMPARE(read, expected);
    } catch (const VError& e) {
        QVERIFY2(!expected.isValid(), qPrintable(e.Text()));
    }
}

void TestStore::fieldsReadByNameInAnyOrder_data() {
    // Reads on the rows (1, 2, 3, 4, 5) and (10, 20, 30, 40, 50) of the fields x, dup, y, dup, Z: a list of name
    // and value, with "next" moving to the second row.
    QTest::addColumn<QStringList>("reads");
    QTest::newRow("in order") << QStringList{"x=1", "dup=2", "y=3", "Z=5", "next", "x=10", "dup=20", "y=30"};
    QTest::newRow("backwards") << QStringList{"Z=5", "y=3", "dup=2", "x=1", "next", "Z=50", "x=10"};
    // Reading a field does not consume it or move the row, so the same name read twice gives the
    // same value.
    QTest::newRow("the same twice") << QStringList{"y=3", "y=3", "x=1", "x=1"};
    // After y the next field is the second dup, but a name always finds its first field.
    QTest::newRow("duplicate after the last read") << QStringList{"y=3", "dup=2", "next", "y=30", "dup=20"};
    // Names match without regard to letter case, so "Z" is read as "z" and "X" as "x".
    QTest::newRow("any letter case") << QStringList{"X=1", "DUP=2", "Y=3", "z=5", "next", "x=10", "Dup=20"};
}

void TestStore::fieldsReadByNameInAnyOrder() {
    QFETCH(QStringList, reads);
    LedgerFixture fixture;
    Query query;
    // Ordering by the first column keeps the row starting with 1 ahead of the row starting with
    // 10, so each "next" lands on a known row.
    query.SetSql(QStringLiteral("select 1 as x, 2 as dup, 3 as y, 4 as dup, 5 as Z union all "
                                "select 10, 20, 30, 40, 50 order by 1"));
    query.Open();
    for (const QString& read : reads) {
        if (read == QStringLiteral("next")) {
            query.Next();
            continue;
        }
        const QStringList parts = read.split(u'=');
        // For example, "dup=20" after "next" splits into "dup" and "20", and FieldDouble("dup")
        // must give 20, the first dup field of the second row, not 40.
        QCOMPARE(query.FieldDouble(parts[0]), parts[1].toDouble());
    }
    query.Close();
}

// RandomTip is run 400 times; each round must return every row of tbl_show, recording the first
// tip's text and the full Keyid order.
void TestStore::rndShufflesEveryTip() {
    LedgerFixture fixture;
    const int tips = fixture.Scalar(QStringLiteral("select count(*) from tbl_show")).toInt();
    // With 20 tips, a tip is left out of first place in all 400 rounds with a chance of
    // (19/20)^400, about 1.3e-9, and two shuffled orders of 20 rows almost never repeat, so more
    // than 390 distinct orders leaves room for only a few repeats.
    QVERIFY(tips >= 20);
    QSet<QString> firsts;
    QSet<QString> orders;
    for (int round = 0; round < 400; ++round) {
        Query query;
        query.SetSql(Sql::RandomTip);
        query.Open();
        QVERIFY(query.Found());
        firsts.insert(query.FieldString(QStringLiteral("Shows")));
        QString order;
        int rows = 0;
        for (; !query.Eof(); query.Next(), ++rows)
            order += query.FieldString(QStringLiteral("Keyid")) + u',';
        QCOMPARE(rows, tips);
        orders.insert(order);
    }
    // Every tip comes first at some point, and the orders differ from round to round.
    QCOMPARE(firsts.size(), tips);
    QVERIFY(orders.size() > 390);
}

// SQL sum() over no rows yields NULL; each sums statement must still return one row, and every
// field must read as 0.0.
void TestStore::sumsOverNoRowsReadAsZero() {
    LedgerFixture fixture;
    Query query;
    query.SetSql(Sql::CategorySums());
    query.BindDate(QStringLiteral("p1"), QDate(2010, 1, 1));
    query.BindDate(QStringLiteral("p2"), QDate(2010, 12, 31));
    query.Open();
    QVERIFY(query.Found());
    for (const ExpenseCategory& c : Categories())
        QCOMPARE(query.FieldDouble(c.Column()), 0.0);
    // The same Query is reused: the new statement gets fresh bindings before it is opened again.
    query.SetSql(Sql::RangeTotal);
    query.BindDate(QStringLiteral("p1"), QDate(2010, 1, 1));
    query.BindDate(QStringLiteral("p2"), QDate(2010, 12, 31));
    query.Open();
    QCOMPARE(query.FieldDouble(QStringLiteral("R_heji")), 0.0);
}

void TestStore::oneStatementSumsEqualTheSeparateOnes_data() {
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");
    QTest::newRow("every day") << QDate(2009, 1, 1) << QDate(2012, 1, 1);
    QTest::newRow("one day") << QDate(2010, 6, 3) << QDate(2010, 6, 3);
    QTest::newRow("a month") << QDate(2010, 6, 1) << QDate(2010, 6, 30);
    QTest::newRow("ends on saved days") << QDate(2010, 6, 2) << QDate(2010, 7, 31);
    QTest::newRow("no saved day") << QDate(2011, 3, 1) << QDate(2011, 3, 31);
    QTest::newRow("begin after end") << QDate(2010, 7, 1) << QDate(2010, 6, 1);
    QTest::newRow("null begin") << QDate(1899, 12, 30) << QDate(2010, 6, 10);
}

// Every second day from 2010-06-01 through 2010-07-31 is saved, 31 days with n from 0 to 30. Day n
// gets six amounts, category index (n*7+k*5) modulo kCategoryCount and amount index (n+k) modulo
// 10; for example n=0, k=1 puts 0.2 into category index 5. The total is NULL when n%9 is 4 (n = 4,
// 13, 22) and is otherwise amounts[n%10]*3.
void TestStore::oneStatementSumsEqualTheSeparateOnes() {
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    LedgerFixture fixture;
    const auto& c = Categories();
    // Decimals that do not add up exactly in binary, signs, NULLs, huge and tiny amounts, a NULL total.
    const QList<double> amounts{0.1, 0.2, 0.3, -12.25, 1e15, 3.0, 1e-9, 2.675, 99999999.99, -0.05};
    int n = 0;
    for (QDate day(2010, 6, 1); day <= QDate(2010, 7, 31); day = day.addDays(2), ++n) {
        ColumnValues values;
        for (int k = 0; k < 6; ++k) {
            const auto category = static_cast<size_t>((n * 7 + k * 5) % kCategoryCount);
            values << qMakePair(c[category].Column(), QVariant(amounts[(n + k) % amounts.size()]));
        }
        const QVariant total = n % 9 == 4 ? QVariant() : QVariant(amounts[n % amounts.size()] * 3);
        AddDay(fixture, day, total, values);
    }

    Query query;
    const RangeSums sums = ReadRangeSums(query, begin, end);
    // The same numbers bit for bit, not merely close.
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const double total = ReadRangeTotal(query, begin, end);
    // The total from the combined statement must equal the separate RangeTotal statement's result,
    // and each category sum must equal its own RangeColumnSum.
    QVERIFY2(same(sums.total, total), qPrintable(QString::number(sums.total, 'g', 17)));
    for (size_t k = 0; k < c.size(); ++k) {
        const double separate = ReadColumnSum(query, c[k], begin, end);
        QVERIFY2(same(sums.amounts[k], separate), qPrintable(c[k].Column()));
    }
}

void TestStore::rangeDaysReadStraightFromSqlite_data() {
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("days");
    // The twelve saved days run from 2010-06-01 to 2010-06-12; the range 06-03 through 06-09
    // includes both ends, which makes 7 days.
    QTest::newRow("every day") << QDate(2009, 1, 1) << QDate(2012, 1, 1) << 12;
    QTest::newRow("both ends on saved days") << QDate(2010, 6, 3) << QDate(2010, 6, 9) << 7;
    QTest::newRow("one day") << QDate(2010, 6, 5) << QDate(2010, 6, 5) << 1;
    QTest::newRow("none") << QDate(2011, 1, 1) << QDate(2011, 12, 31) << 0;
    QTest::newRow("begin after end") << QDate(2010, 6, 9) << QDate(2010, 6, 3) << 0;
}

void TestStore::rangeDaysReadStraightFromSqlite() {
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    QFETCH(int, days);
    LedgerFixture fixture;
    const auto& c = Categories();
    // Saved out of order, with NULL amounts and totals, signs and the largest doubles.
    for (int n = 11; n >= 0; --n) {
        ColumnValues values;
        for (int k = 0; k < 5; ++k) {
            const double amount = n == 7 ? std::numeric_limits<double>::max() : (n - 4) * 12.35 + k;
            values << qMakePair(c[static_cast<size_t>((n * 3 + k * 7) % kCategoryCount)].Column(), QVariant(amount));
        }
        AddDay(fixture, QDate(2010, 6, 1).addDays(n), n % 4 == 1 ? QVariant() : QVariant(n * -1.5), values);
    }

    QList<RangeDay> straight;
    Query query;
    // ReadRangeDays hands each day to the callback in turn; the count is checked before the days
    // are compared.
    ReadRangeDays(query, begin, end, [&](const RangeDay& day) { straight << day; });
    QCOMPARE(straight.size(), days);
    // The same days in the same order as the rows statement read through Qt.
    OpenRange(query, Sql::RangeRows, begin, end);
    for (const RangeDay& day : straight) {
        QVERIFY(query.Found());
        const RangeDay expected = ReadRangeDay(query);
        QCOMPARE(day.day, expected.day);
        QCOMPARE(day.total, expected.total);
        for (size_t k = 0; k < c.size(); ++k)
            QCOMPARE(day.amounts[k], expected.amounts[k]);
        query.Next();
    }
    QVERIFY(query.Eof());
    query.Close();
}

void TestStore::storedTextAmountReadsAsTheSumReadsIt_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("number with letters after it") << "12.5abc";
    QTest::newRow("negative with a word after it") << "-3.5 yuan";
    QTest::newRow("no number") << "abc";
    QTest::newRow("exponent then letters") << "1e3x";
}

void TestStore::storedTextAmountReadsAsTheSumReadsIt() {
    QFETCH(QString, stored);
    LedgerFixture fixture;
    // A ledger written by something else may hold text where an amount belongs.
    fixture.Exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    // The same text is bound positionally into both the first category column and the total.
    fixture.Exec(QStringLiteral("insert into tbl_record(Redate, R1_fuzhuang, R_heji) values('2010-06-01', ?, ?)"),
                 {stored, stored});
    QCOMPARE(fixture.Scalar(QStringLiteral("select typeof(R1_fuzhuang) from tbl_record")).toString(),
             QStringLiteral("text"));
    Query query;
    QList<RangeDay> days;
    ReadRangeDays(query, QDate(2010, 6, 1), QDate(2010, 6, 1), [&](const RangeDay& day) { days << day; });
    QCOMPARE(days.size(), 1);
    // The listed day agrees with the summary below it.
    const RangeSums sums = ReadRangeSums(query, QDate(2010, 6, 1), QDate(2010, 6, 1));
    // The day read by the list must agree with the range sums, both for the first category and for
    // the total.
    QCOMPARE(days[0].amounts[0], sums.amounts[0]);
    QCOMPARE(days[0].total, sums.total);
}

void TestStore::amountsAreStoredAsNumbersNeverText() {
    LedgerFixture fixture;
    Query query;
    DayEntry entry;
    entry.day = QDate(2011, 5, 6);
    // The three amounts are saved as real values: "." as 0, " 12 " as 12 and "5." as 5, and the
    // total is their sum, 0+12+5 = 17.
    entry.amounts[0] = QStringLiteral(".");
    entry.amounts[1] = QStringLiteral(" 12 ");
    entry.amounts[2] = QStringLiteral("5.");
    BindDaySave(query, entry, false);
    query.ExecSQL();
    QCOMPARE(fixture
                 .Scalar(QStringLiteral("select typeof(R1_fuzhuang) || typeof(R1_xiemao) || typeof(R1_shipin) || "
                                        "typeof(R_heji) from tbl_record"))
                 .toString(),
             QStringLiteral("realrealrealreal"));
    QCOMPARE(fixture.Scalar(QStringLiteral("select R1_xiemao + R1_shipin from tbl_record")).toDouble(), 17.0);
    QCOMPARE(fixture.Scalar(QStringLiteral("select R_heji from tbl_record")).toDouble(), 17.0);

    // A text that is no number is refused before anything is written; so does the raw store refuse text.
    entry.amounts[kCategoryCount - 1] = QStringLiteral("1.2.3");
    // The throw comes from BindDaySave itself, before any statement runs.
    QVERIFY_THROWS_EXCEPTION(VError, BindDaySave(query, entry, true));
    query.SetSql(QStringLiteral("update tbl_record set R1_fuzhuang=:a"));
    query.BindText(QStringLiteral("a"), QStringLiteral("abc"));
    // Binding text directly to an amount column is refused by the store too, with a VError.
    QVERIFY_THROWS_EXCEPTION(VError, query.ExecSQL());
    // Neither failed attempt changed the saved row.
    QCOMPARE(fixture.Scalar(QStringLiteral("select R1_fuzhuang from tbl_record")).toDouble(), 0.0);
    QCOMPARE(fixture.Scalar(QStringLiteral("select R_qita from tbl_record")).toDouble(), 0.0);
}

void TestStore::storedValuesReadAsSqliteReadsThem_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<double>("number");
    const auto text = [](const char* utf8) { return QVariant(QString::fromUtf8(utf8)); };
    // A null QVariant of Double type is bound as SQL NULL; sum() over it is NULL as well, and both
    // read as 0.
    QTest::newRow("NULL") << QVariant(QMetaType(QMetaType::Double)) << 0.0;
    QTest::newRow("real") << QVariant(2.5) << 2.5;
    QTest::newRow("integer") << QVariant(qlonglong(3)) << 3.0;
    QTest::newRow("number as text") << text("12.5") << 12.5;
    QTest::newRow("letters after digits") << text("12abc") << 12.0;
    QTest::newRow("letters only") << text("abc") << 0.0;
    QTest::newRow("empty text") << text("") << 0.0;
    QTest::newRow("blanks and a tab before") << text(" \t7x") << 7.0;
    QTest::newRow("exponent, then more") << text("1e3x") << 1000.0;
    QTest::newRow("exponent without digits") << text("1e") << 1.0;
    QTest::newRow("sign and point") << text("-.5kg") << -0.5;
    QTest::newRow("comma stops it") << text("12,5") << 12.0;
    QTest::newRow("hexadecimal is not read") << text("0x1A") << 0.0;
    QTest::newRow("full-width digits are not read") << text("１２") << 0.0;
    // 1e999 lies beyond the largest double, about 1.8e308, so it reads as positive infinity.
    QTest::newRow("beyond a double") << text("1e999") << std::numeric_limits<double>::infinity();
    QTest::newRow("blob") << QVariant(QByteArray("5x")) << 5.0;
}

// A ledger edited with another tool may hold texts where amounts belong. The list reads each such value as a
// number, and SQLite's sum() over it must come out the same, or the list's rows and its sums disagree.
void TestStore::storedValuesReadAsSqliteReadsThem() {
    // The value is read three ways: by StoredNumber directly, through SQLite's sum() over a single
    // bound row, and from a stored day by both the list reader and the column sum.
    QFETCH(QVariant, stored);
    QFETCH(double, number);
    LedgerFixture fixture;
    QCOMPARE(StoredNumber(stored), number);
    const QVariant sum = fixture.Scalar(QStringLiteral("select sum(x) from (select ? as x)"), {stored});
    QCOMPARE(StoredNumber(sum), number);

    // Read from a stored row by the list's own reading.
    DropAmountChecks(fixture);
    AddDay(fixture, QDate(2012, 1, 1), 0.0, {{QStringLiteral("R1_fuzhuang"), stored}});
    Query query;
    OpenRange(query, Sql::RangeRows, QDate(2012, 1, 1), QDate(2012, 1, 1));
    QCOMPARE(ReadRangeDay(query).amounts[0], number);
    QCOMPARE(ReadColumnSum(query, Categories()[0], QDate(2012, 1, 1), QDate(2012, 1, 1)), number);
}

void TestStore::saveStatementsMatchTheirText() {
    // The exact texts are pinned; named parameters such as :pr1p1 are bound by name, so renaming a
    // column or parameter here also has to change the bindings that use it.
    QCOMPARE(
        Sql::UpdateDay(),
        QStringLiteral(
            "Update tbl_record set "
            "renote=:pnote,R1_fuzhuang=:pr1p1,R1_xiemao=:pr1p2,R1_shipin=:pr1p3,R2_shucai=:pr2p1,R2_shuiguo=:pr2p2,R2_"
            "mimian=:pr2p3,R2_yanjiu=:pr2p4,R2_yingchou=:pr2p5,R3_daikuan=:pr3p1,R3_zhuangxiu=:pr3p2,R3_jiaju=:pr3p3,"
            "R3_gongju=:pr3p4,R3_dianqi=:pr3p5,R4_chefei=:pr4p1,R4_gongfen=:pr4p2,R4_youfei=:pr4p3,R4_meirong=:pr4p4,"
            "R4_meifa=:pr4p5,R5_meiqi=:pr5p1,R5_shuifei=:pr5p2,R5_dianfei=:pr5p3,R5_wuye=:pr5p4,R5_weixiu=:pr5p5,R5_"
            "youxian=:pr5p6,R5_qunuan=:pr5p7,R6_dianhua=:pr6p1,R6_shouji=:pr6p2,R6_shangwang=:pr6p3,R6_youji=:pr6p4,"
            "R7_menzhen=:pr7p1,R7_zhuyuan=:pr7p2,R7_yaopin=:pr7p3,R7_baojian=:pr7p4,R_qita=:prqita,R_beizhu=:pbeizhu,"
            "R_heji=:pheji  where redate=:pdate"));
    QCOMPARE(
        Sql::InsertDay(),
        QStringLiteral(
            "insert into "
            "tbl_record(renote,R1_fuzhuang,R1_xiemao,R1_shipin,R2_shucai,R2_shuiguo,R2_mimian,R2_yanjiu,R2_yingchou,"
            "R3_daikuan,R3_zhuangxiu,R3_jiaju,R3_gongju,R3_dianqi,R4_chefei,R4_gongfen,R4_youfei,R4_meirong,R4_meifa,"
            "R5_meiqi,R5_shuifei,R5_dianfei,R5_wuye,R5_weixiu,R5_youxian,R5_qunuan,R6_dianhua,R6_shouji,R6_shangwang,"
            "R6_youji,R7_menzhen,R7_zhuyuan,R7_yaopin,R7_baojian,R_qita,R_beizhu,R_heji,Redate) "
            "values(:pnote,:pr1p1,:pr1p2,:pr1p3,:pr2p1,:pr2p2,:pr2p3,:pr2p4,:pr2p5,:pr3p1,:pr3p2,:pr3p3,:pr3p4,:pr3p5,"
            ":pr4p1,:pr4p2,:pr4p3,:pr4p4,:pr4p5,:pr5p1,:pr5p2,:pr5p3,:pr5p4,:pr5p5,:pr5p6,:pr5p7,:pr6p1,:pr6p2,:pr6p3,"
            ":pr6p4,:pr7p1,:pr7p2,:pr7p3,:pr7p4,:pqita,:pbeizhu,:pheji,:pdate)"));
    // The sum is named after its own column, so the field can be read by the column name.
    QCOMPARE(Sql::RangeColumnSum(QStringLiteral("R1_fuzhuang")),
             QStringLiteral("Select sum(R1_fuzhuang) as R1_fuzhuang from tbl_record where Redate between :p1 and :p2"));
    // The chart statement sums exactly the catalogue's columns, in its order.
    QString expected;
    // The expected list is the catalogue's columns, lowercased and comma-terminated, in catalogue
    // order.
    for (const ExpenseCategory& c : Categories())
        expected += c.Column().toLower() + u',';
    QString named;
    const QString text = Sql::CategorySums();
    // Each search resumes four characters past the previous "sum(", and the name runs up to the
    // next ')'.
    for (qsizetype at = text.indexOf(u"sum("); at >= 0; at = text.indexOf(u"sum(", at + 4))
        named += text.mid(at + 4, text.indexOf(u')', at) - at - 4).toLower() + u',';
    QCOMPARE(named, expected);
}

namespace {

// Returns whether opening LoadDay for 2010-04-01 threw VError; whether a row was found is not
// looked at.
bool ReadWorks() {
    Query query;
    query.SetSql(Sql::LoadDay);
    query.BindDate(QStringLiteral("p1"), QDate(2010, 4, 1));
    try {
        query.Open();
        return true;
    } catch (const VError&) {
        return false;
    }
}

// Each WriteWorks call takes the next date from 2001-01-01 onward, and this counter is never
// reset, so calls across all rows of the data-driven test write different dates.
int nextDay = 0;

bool WriteWorks() {
    Query query;
    query.SetSql(QStringLiteral("insert into tbl_record (Redate, R_heji) values (:pdate, 1)"));
    query.BindDate(QStringLiteral("pdate"), QDate(2001, 1, 1).addDays(nextDay++));
    try {
        query.ExecSQL();
        return true;
    } catch (const VError&) {
        return false;
    }
}

} // namespace

void TestStore::ledgerChangedWhileRunning_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("readWorks");
    QTest::addColumn<bool>("writeWorks");
    // Deleting, replacing or overwriting the file stops both reads and writes; a read-only file
    // still allows reads.
    QTest::newRow("deleted") << "delete" << false << false;
    QTest::newRow("replaced by garbage") << "replace" << false << false;
    QTest::newRow("overwritten with garbage") << "overwrite" << false << false;
    QTest::newRow("made read-only") << "readonly" << true << false;
}

// After one working read and write, the file's bytes are copied, the file is changed as the row
// says, and each of read, write, read must either work or report VError as the row expects. The
// bytes are then written back and both must work again.
void TestStore::ledgerChangedWhileRunning() {
    QFETCH(QString, change);
    QFETCH(bool, readWorks);
    QFETCH(bool, writeWorks);
    LedgerFixture fixture;
    QVERIFY(ReadWorks());
    QVERIFY(WriteWorks());
    const QString path = fixture.DbPath();
    const QByteArray original = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    if (change == u"delete") {
        QVERIFY(QFile::remove(path));
    } else if (change == u"replace") {
        QFile other(path + QStringLiteral(".new"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write(QByteArray(8192, 'g'));
        other.close();
        // rename puts a different file under the same name, while "overwrite" changes the bytes of
        // the file that is already there.
        QVERIFY(::rename(qPrintable(path + QStringLiteral(".new")), qPrintable(path)) == 0);
    } else if (change == u"overwrite") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Every byte of the existing file becomes 'g', and its size stays the same.
        f.write(QByteArray(static_cast<int>(f.size()), 'g'));
        f.close();
    } else {
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    }
    // Each action reports its error (or works), and nothing else breaks.
    QCOMPARE(ReadWorks(), readWorks);
    QCOMPARE(WriteWorks(), writeWorks);
    // A read after the failed write must give the same result as the first read, so a failed write
    // cannot stop reads that worked before.
    QCOMPARE(ReadWorks(), readWorks);

    // Put the ledger back: the program goes on with it.
    QFile::remove(path);
    QFile restored(path);
    QVERIFY(restored.open(QIODevice::WriteOnly));
    restored.write(original);
    restored.close();
    QVERIFY(ReadWorks());
    QVERIFY(WriteWorks());
}

VANTORA_TEST_MAIN(TestStore)
#include "tst_store.moc"
