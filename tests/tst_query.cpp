// The query window: range list and sums, charts, chart picture.
#include "kit/QtBoxes.h"
#include "query/CategoryChart.h"
#include "query/DateField.h"
#include "query/SearchListModel.h"
#include "query/Un_FrmSearch.h"
#include "skin/TsSkinManager.h"
#include "store/Catalogue.h"
#include "store/Numbers.h"
#include "store/Statements.h"
#include "store/Un_function.h"
#include "support/Fixture.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// List dates appear in the locale's short format, so expected texts are built with the same call
// instead of one fixed form.
QString Shown(QDate day) {
    return QLocale().toString(day, QLocale::ShortFormat);
}

// The list's column 1, row by row.
QStringList FirstColumn(const TFrmSearch& w) {
    QStringList texts;
    for (int row = 0; row < w.listModel->RowCount(); ++row)
        texts << w.listModel->Text(row, 0);
    return texts;
}

// One statement as issued: its text, and the bound values keyed by parameter name without the
// colon ("p1", "p2").
struct Recorded {
    QString sql;
    QVariantMap bound;
};

// Every statement issued while it lives.
class StatementLog {
public:
    QList<Recorded> items;

private:
    // Holding the Scope as a member ties the recorder's replacement to the log's lifetime. items
    // is declared first, so it is constructed before the lambda can append to it.
    Replaceable<Query::Recorder>::Scope recording_ =
        Query::TheRecorder().Replace([this](const QString& sql, const QVariantMap& bound) {
            items.append({sql, bound});
        });
};

// Puts a shipped skin on the whole application, as the main window does; "" leaves the standard look.
void UseSkin(const QString& name) {
    // An empty name returns before any manager is built, leaving the standard look.
    if (name.isEmpty())
        return;
    // The skin has to outlast this local manager, since cleanup() undoes it through
    // SkinEngine::Reset().
    TsSkinManager manager;
    manager.SkinDirectory = QStringLiteral(VANTORA_SKIN_DIR);
    manager.SkinName = name;
    manager.SetActive(true);
    // QVERIFY inside this void helper returns only from the helper; the failure is still recorded
    // and the calling test goes on.
    QVERIFY(manager.Active());
}

// WCAG's contrast ratio of two colours.
double Contrast(QColor a, QColor b) {
    auto luminance = [](QColor c) {
        auto channel = [](int v) {
            const double s = v / 255.0;
            // sRGB channel linearisation: 0 maps to 0 and 255 to 1.0, and values up to 0.03928 are
            // scaled linearly.
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 terms keep the ratio finite for black: white against black gives (1 + 0.05) / (0 +
    // 0.05) = 21, the largest ratio; equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Text drawn at 11 px from a fixed baseline, to compare glyph forms.
QImage Drawn(const QFont& font, const QString& text) {
    // A fixed 120×20 white canvas with a fixed baseline makes equal fonts and texts give equal
    // images, so image equality compares glyph shapes.
    QImage image(120, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(2, 15), text);
    return image;
}

QFont Face(const QString& family) {
    QFont font(family);
    // 11 px, the size the list's own font is checked to have in everyTextFitsItsColumn.
    font.setPixelSize(11);
    return font;
}

} // namespace

// init() gives each test a fresh ledger and zeroes the global RangeTotal. cleanup() destroys the
// window before the ledger and resets the skin, so no window, data or skin carries into the next
// test.
class TestQuery : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void opensOnTheLast31Days();
    void listsTheRange_data();
    void listsTheRange();
    void amountTexts();
    void foreignTextsListAsTheirSums();
    void listingIssuesItsStatementsWordForWord();
    void secondListingReplacesTheFirst();
    void rowColoursAlternateIncludingSummary();
    void databaseErrorEndsTheListingAndRedraws();
    void tabSwitchShowsTheListButtonsOnlyOnTheList();
    void dateFieldReadsNullDateWhenEmptyOrInvalid_data();
    void dateFieldReadsNullDateWhenEmptyOrInvalid();
    void dropDownCalendarSetsTheField();

    void everyTextFitsItsColumn_data();
    void everyTextFitsItsColumn();
    void chineseInTheListKeepsSimplifiedForms();
    void listLooksAsTheStyleDrawsIt_data();
    void listLooksAsTheStyleDrawsIt();
    void listLooksAsAPlainTableDrawsIt_data();
    void listLooksAsAPlainTableDrawsIt();

    void chartTitlesForAKnownRange();
    void analysisRightAfterOpeningTitlesZero();
    void chartsHoldAll34PointsInCatalogueOrder();
    void percentages_data();
    void percentages();
    void numberFormats_data();
    void numberFormats();
    void radioButtonsOnlySwitchVisibility();

    void barAxisNumbersStandOutFromTheirGround_data();
    void barAxisNumbersStandOutFromTheirGround();
    void hugeSumsKeepTheChartsInShape_data();
    void hugeSumsKeepTheChartsInShape();
    void analysisAgainAndAgainKeepsItsSlices();

    void pictureIsAlwaysTheBmpOfThePie();
    void pictureToAnUncreatableFileShowsTheError();
    void pictureDialogSpeaksChinese();

private:
    std::unique_ptr<LedgerFixture> f;
    std::unique_ptr<TFrmSearch> w;
    // Showing the window runs its show sequence, which lists the default range. It also makes the
    // widgets report visible.
    void Open() {
        w = std::make_unique<TFrmSearch>();
        w->show();
    }
    // Types both dates, then clicks the list button, as a user would.
    void List(const QString& begin, const QString& end) {
        w->datebegin->SetText(begin);
        w->dateend->SetText(end);
        w->sSpeedButton1->click();
    }
};

void TestQuery::init() {
    f = std::make_unique<LedgerFixture>();
    // RangeTotal is global and outlives a window, so each test starts it from zero.
    RangeTotal = 0;
}

void TestQuery::cleanup() {
    // The window goes first, while the ledger it reads from still exists.
    w.reset();
    f.reset();
    SkinEngine::Reset();
}

void TestQuery::opensOnTheLast31Days() {
    const QDate today = QDate::currentDate();
    // Four days around the default range: only today−30 and today fall inside it, so the summary
    // sums 2 + 3 = 5.
    AddDay(*f, today.addDays(-31), 1.0);
    AddDay(*f, today.addDays(-30), 2.0);
    AddDay(*f, today, 3.0);
    AddDay(*f, today.addDays(1), 4.0);
    Open();
    QCOMPARE(w->sPageControl1->currentWidget(), w->sTabSheet1);
    QCOMPARE(w->datebegin->Date(), today.addDays(-30));
    QCOMPARE(w->dateend->Date(), today);
    QCOMPARE(FirstColumn(*w), (QStringList{Shown(today.addDays(-30)), Shown(today), QStringLiteral("单项合计:")}));
    QCOMPARE(w->listModel->Text(2, 1), QStringLiteral("总:￥5.0"));
    // The show sequence leaves the range total at 0 although its listing summed 5.
    QCOMPARE(RangeTotal, 0.0);
    // Opening lists silently: no box is shown.
    QVERIFY(Boxes().History().isEmpty());
}

void TestQuery::listsTheRange_data() {
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("listed"); // ISO days
    QTest::addColumn<double>("total");
    // Saved days: 2010-03-31 (1), 2010-04-01 (10), 2010-04-15 (100), 2010-05-01 (1000), 2010-05-02 (10000).
    QTest::newRow("both ends included") << "2010/04/01"
                                        << "2010/05/01" << QStringList{"2010-04-01", "2010-04-15", "2010-05-01"}
                                        << 1110.0;
    QTest::newRow("one day") << "2010/04/15"
                             << "2010/04/15" << QStringList{"2010-04-15"} << 100.0;
    QTest::newRow("no saved day") << "2011/01/01"
                                  << "2011/12/31" << QStringList{} << 0.0;
    // A begin after the end is not swapped; BETWEEN then finds nothing.
    QTest::newRow("begin after end") << "2010/05/01"
                                     << "2010/04/01" << QStringList{} << 0.0;
    // An empty begin reads as 1899-12-30, before every saved day: 1 + 10 + 100 = 111.
    QTest::newRow("empty begin from 1899-12-30")
        << ""
        << "2010/04/15" << QStringList{"2010-03-31", "2010-04-01", "2010-04-15"} << 111.0;
    // 2010/02/30 is no date, so it also reads as 1899-12-30: 1 + 10 = 11.
    QTest::newRow("invalid begin from 1899-12-30") << "2010/02/30"
                                                   << "2010/04/01" << QStringList{"2010-03-31", "2010-04-01"} << 11.0;
    // An empty end reads as 1899-12-30, before the begin, so nothing is listed.
    QTest::newRow("empty end up to 1899-12-30") << "2010/04/01"
                                                << "" << QStringList{} << 0.0;
    QTest::newRow("partly typed end") << ""
                                      << "2010/05" << QStringList{} << 0.0;
}

void TestQuery::listsTheRange() {
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(QStringList, listed);
    QFETCH(double, total);
    AddDay(*f, QDate(2010, 3, 31), 1.0);
    AddDay(*f, QDate(2010, 4, 1), 10.0);
    AddDay(*f, QDate(2010, 4, 15), 100.0);
    AddDay(*f, QDate(2010, 5, 1), 1000.0);
    AddDay(*f, QDate(2010, 5, 2), 10000.0);
    Open();
    List(begin, end);

    QStringList expected;
    for (const QString& iso : listed)
        expected << Shown(QDate::fromString(iso, Qt::ISODate));
    expected << QStringLiteral("单项合计:");
    QCOMPARE(FirstColumn(*w), expected);
    QCOMPARE(RangeTotal, total);
    const int summary = w->listModel->RowCount() - 1;
    // The total cell is "总:￥" followed by Format1 of the sum, for example "总:￥1110.0".
    QCOMPARE(w->listModel->Text(summary, 1), QStringLiteral("总:￥") + Format1(total));
    // The summary row holds 36 texts: the label, the total and one per category.
    QCOMPARE(w->listModel->RowTexts(summary).size(), 36);
    // With no rows, SQL sum() gives NULL, yet every category sum must read ￥0.0 rather than stay
    // blank.
    if (listed.isEmpty()) {
        for (int column = 2; column < 36; ++column)
            QCOMPARE(w->listModel->Text(summary, column), QStringLiteral("￥0.0"));
    }
}

void TestQuery::amountTexts() {
    const auto& c = Categories();
    // Amounts show one decimal with halves rounded away from zero: 15.25 becomes ￥15.3 and 3.25
    // becomes ￥3.3. Categories not given stay NULL.
    AddDay(*f, QDate(2010, 4, 1), 15.25,
           {{c[0].Column(), 12.0}, {c[1].Column(), 3.25}, {c[2].Column(), 0.0}, {c[33].Column(), -0.05}});
    // QVariant() stores NULL as the day's total.
    AddDay(*f, QDate(2010, 4, 2), QVariant(), {{c[0].Column(), 0.04}});
    Open();
    List(QStringLiteral("2010/04/01"), QStringLiteral("2010/04/02"));
    QCOMPARE(w->listModel->RowCount(), 3);
    const QStringList first = w->listModel->RowTexts(0);
    QCOMPARE(first.size(), 36);
    QCOMPARE(first[1], QStringLiteral("￥15.3"));
    QCOMPARE(first[2], QStringLiteral("￥12.0"));
    QCOMPARE(first[3], QStringLiteral("￥3.3"));
    QCOMPARE(first[4], QStringLiteral("￥0.0"));
    QCOMPARE(first[5], QStringLiteral("￥0.0")); // NULL
    QCOMPARE(first[35], QStringLiteral("￥-0.1"));
    QCOMPARE(w->listModel->Text(1, 1), QStringLiteral("￥0.0")); // NULL total
    // The summary sums come from the store, not from the shown (rounded) texts.
    QCOMPARE(w->listModel->Text(2, 1), QStringLiteral("总:￥15.3"));
    QCOMPARE(w->listModel->Text(2, 2), QStringLiteral("￥12.0"));
    QCOMPARE(w->listModel->Text(2, 35), QStringLiteral("￥-0.1"));
    // RangeTotal keeps the unrounded sum; sum() skips the NULL total, leaving 15.25.
    QCOMPARE(RangeTotal, 15.25);
}

// A ledger edited with another tool holds texts where amounts belong. Each row shows what the summary row's sums
// (SQLite's sum()) count it as, so the rows add up to the sums.
void TestQuery::foreignTextsListAsTheirSums() {
    // Removes the table's checks, so texts can be stored in amount columns.
    DropAmountChecks(*f);
    const QString fuzhuang = Categories()[0].Column();
    const QString qita = Categories()[33].Column();
    // The expected numbers below take each text by its leading number: "30abc" is 30, "12abc" is
    // 12, " 7 元" is 7, "1e2kg" is 100, and "abc" or "x" is 0. Column 2 then sums 12 + 7 + 100 =
    // 119.
    AddDay(*f, QDate(2010, 4, 1), QStringLiteral("30abc"), {{fuzhuang, QStringLiteral("12abc")}, {qita, 1.5}});
    AddDay(*f, QDate(2010, 4, 2), 7.0, {{fuzhuang, QStringLiteral(" 7 元")}, {qita, QStringLiteral("abc")}});
    AddDay(*f, QDate(2010, 4, 3), QStringLiteral("x"), {{fuzhuang, QStringLiteral("1e2kg")}});
    Open();
    List(QStringLiteral("2010/04/01"), QStringLiteral("2010/04/03"));
    // No box may appear; the texts list without an error.
    QVERIFY2(Boxes().History().isEmpty(), qPrintable(Boxes().Texts().join(u'\n')));
    QCOMPARE(w->listModel->RowCount(), 4);
    const auto column = [this](int c) {
        QStringList texts;
        for (int row = 0; row < w->listModel->RowCount(); ++row)
            texts << w->listModel->Text(row, c);
        return texts;
    };
    QCOMPARE(column(1), (QStringList{"￥30.0", "￥7.0", "￥0.0", "总:￥37.0"}));
    QCOMPARE(column(2), (QStringList{"￥12.0", "￥7.0", "￥100.0", "￥119.0"}));
    QCOMPARE(column(35), (QStringList{"￥1.5", "￥0.0", "￥0.0", "￥1.5"}));
    QCOMPARE(RangeTotal, 37.0);
}

void TestQuery::listingIssuesItsStatementsWordForWord() {
    Open();
    w->datebegin->SetText(QStringLiteral("2010/04/01"));
    w->dateend->SetText(QStringLiteral("2010/05/01"));
    StatementLog log;
    w->sSpeedButton1->click();
    // The rows, then the range total and the 34 column sums in one statement.
    QCOMPARE(log.items.size(), 2);
    // The carriage return and line feed inside the statement are compared character for character.
    QCOMPARE(log.items[0].sql, QStringLiteral("Select * from tbl_record where 1=1 \r\nand Redate between :p1 and :p2 "
                                              "order by redate"));
    QString sums = QStringLiteral("Select sum(R_heji) as R_heji");
    for (const ExpenseCategory& c : Categories())
        sums += QStringLiteral(",sum(%1) as %1").arg(c.Column());
    sums += QStringLiteral(" from tbl_record where Redate between :p1 and :p2");
    QCOMPARE(log.items[1].sql, sums);
    // The first three sums are spelled out, so the catalogue's order is checked apart from the
    // loop above.
    QVERIFY(log.items[1].sql.startsWith(
        QStringLiteral("Select sum(R_heji) as R_heji,sum(R1_fuzhuang) as R1_fuzhuang,sum(R1_xiemao) as R1_xiemao,")));
    // Sql::RangeSums() must be the very text the window issues.
    QCOMPARE(log.items[1].sql, Sql::RangeSums());
    // Both statements bind the typed 2010/04/01 form as ISO dates under p1 and p2.
    for (const Recorded& r : log.items) {
        QCOMPARE(r.bound.value(QStringLiteral("p1")).toString(), QStringLiteral("2010-04-01"));
        QCOMPARE(r.bound.value(QStringLiteral("p2")).toString(), QStringLiteral("2010-05-01"));
    }

    log.items.clear();
    // The analysis button issues a single statement, the category sums.
    w->sSpeedButton2->click();
    QCOMPARE(log.items.size(), 1);
    QCOMPARE(log.items[0].sql, Sql::CategorySums());
}

void TestQuery::secondListingReplacesTheFirst() {
    // The days are inserted out of order; the listing orders them by date.
    AddDay(*f, QDate(2010, 4, 2), 2.0);
    AddDay(*f, QDate(2010, 4, 1), 1.0);
    Open();
    List(QStringLiteral("2010/04/01"), QStringLiteral("2010/04/30"));
    const QStringList once = FirstColumn(*w);
    // Listing again must replace the rows, not append to them: the same three rows.
    w->sSpeedButton1->click();
    QCOMPARE(FirstColumn(*w), once);
    QCOMPARE(once, (QStringList{Shown(QDate(2010, 4, 1)), Shown(QDate(2010, 4, 2)), QStringLiteral("单项合计:")}));
    // The view's model sees the same three rows, so the view shows the replacement too.
    QCOMPARE(w->sListView1->model()->rowCount(), 3);
}

void TestQuery::rowColoursAlternateIncludingSummary() {
    for (int d = 1; d <= 3; ++d)
        AddDay(*f, QDate(2010, 4, d), 1.0);
    Open();
    List(QStringLiteral("2010/04/01"), QStringLiteral("2010/04/03"));
    QAbstractItemModel* model = w->sListView1->model();
    QCOMPARE(model->rowCount(), 4);
    const QColor white(255, 255, 255);
    // Rows alternate white and tint. The summary, row 3 of four, keeps the alternation instead of
    // a colour of its own.
    const QColor tint(237, 251, 179);
    const QList<QColor> expected{white, tint, white, tint};
    for (int row = 0; row < 4; ++row) {
        // Checked in the date column, the total column and the last category column.
        for (int column : {0, 1, 35})
            QCOMPARE(model->data(model->index(row, column), Qt::BackgroundRole).value<QColor>(), expected[row]);
    }
}

void TestQuery::databaseErrorEndsTheListingAndRedraws() {
    AddDay(*f, QDate(2010, 4, 1), 1.0);
    // A stored day that is no calendar day ends the listing at that row.
    f->Exec(QStringLiteral("insert into tbl_record(Redate, R_heji) values('2010-13-45', 2.0)"));
    Open();
    Boxes().Clear();
    List(QStringLiteral("2010/04/01"), QStringLiteral("2011/01/01"));
    // Exactly one box, an error box carrying the date conversion's message.
    QCOMPARE(Boxes().History().size(), 1);
    QCOMPARE(Boxes().History()[0].icon, BoxIcon::Error);
    QCOMPARE(Boxes().History()[0].text, QStringLiteral("'2010-13-45' is not a valid date."));
    // The rows added before the error stay, and the list is redrawn with them.
    QVERIFY(!w->listModel->Updating());
    QCOMPARE(w->sListView1->model()->rowCount(), 1);
    QCOMPARE(w->sListView1->model()->index(0, 1).data().toString(), QStringLiteral("￥1.0"));
    // RangeTotal stays at 0 although the listed row holds 1.0.
    QCOMPARE(RangeTotal, 0.0);
}

void TestQuery::tabSwitchShowsTheListButtonsOnlyOnTheList() {
    Open();
    QVERIFY(w->sSpeedButton1->isVisible());
    w->sPageControl1->setCurrentWidget(w->sTabSheet2);
    QVERIFY(!w->sSpeedButton1->isVisible());
    QVERIFY(!w->sSpeedButton4->isVisible());
    // The date fields stay on screen with either tab, since the analysis reads them too.
    QVERIFY(w->datebegin->isVisible());
    QVERIFY(w->dateend->isVisible());
    w->sPageControl1->setCurrentWidget(w->sTabSheet1);
    QVERIFY(w->sSpeedButton1->isVisible());
    QVERIFY(w->sSpeedButton4->isVisible());
}

void TestQuery::dateFieldReadsNullDateWhenEmptyOrInvalid_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    QTest::newRow("complete") << "2010/04/01" << QDate(2010, 4, 1);
    // Every empty, impossible or incomplete entry reads as 1899-12-30.
    QTest::newRow("empty") << "" << QDate(1899, 12, 30);
    QTest::newRow("no such day") << "2010/02/30" << QDate(1899, 12, 30);
    QTest::newRow("month 13") << "2010/13/01" << QDate(1899, 12, 30);
    QTest::newRow("day missing") << "2010/04" << QDate(1899, 12, 30);
    // The mask refuses the letters, leaving only the separators, which read as no date.
    QTest::newRow("letters refused by the mask") << "abcd/ef/gh" << QDate(1899, 12, 30);
}

void TestQuery::dateFieldReadsNullDateWhenEmptyOrInvalid() {
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    DateField field;
    field.SetText(typed);
    QCOMPARE(field.Date(), date);
    QCOMPARE(field.Text().size(), 10); // blanks stand for the places not typed
}

void TestQuery::dropDownCalendarSetsTheField() {
    DateField field;
    field.resize(86, 21);
    field.show();
    // Cleared first, so any date afterwards can only come from the calendar.
    field.Clear();
    field.DropButton()->click();
    QVERIFY(field.Calendar()->isVisible());
    field.Calendar()->setSelectedDate(QDate(2012, 2, 29));
    // setSelectedDate does not emit clicked, so the signal is emitted by hand to stand for a mouse
    // click on the day.
    emit field.Calendar()->clicked(QDate(2012, 2, 29));
    QCOMPARE(field.Date(), QDate(2012, 2, 29));
    // The text is written back as yyyy/MM/dd.
    QCOMPARE(field.Text(), QStringLiteral("2012/02/29"));
    // Picking a day closes the popup.
    QVERIFY(!field.Calendar()->isVisible());
}

void TestQuery::everyTextFitsItsColumn_data() {
    QTest::addColumn<QString>("skin");
    QTest::addColumn<double>("amount"); // of every category on each of `days` days
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("designed"); // every column keeps its designed width
    // 12.5 over 20 days keeps every text short enough that no column needs to grow.
    QTest::newRow("small amounts keep the designed widths") << "Topaz" << 12.5 << 20 << true;
    // 12345678.9 × 30 = 370370367 per category, which is too wide for the designed columns.
    QTest::newRow("12345678.9 a day, sums in the hundreds of millions") << "Topaz" << 12345678.9 << 30 << false;
    QTest::newRow("the same under Walnut") << "Walnut" << 12345678.9 << 30 << false;
    QTest::newRow("the same without a skin") << "" << 12345678.9 << 30 << false;
    QTest::newRow("negative amounts") << "Topaz" << -12345678.9 << 30 << false;
    // Two days of 1.7e308 make sums beyond a double; their texts must fit as well.
    QTest::newRow("amounts near the largest double, sums beyond it") << "Walnut" << 1.7e308 << 2 << false;
}

void TestQuery::everyTextFitsItsColumn() {
    QFETCH(QString, skin);
    QFETCH(double, amount);
    QFETCH(int, days);
    QFETCH(bool, designed);
    UseSkin(skin);
    const auto& c = Categories();
    for (int d = 0; d < days; ++d) {
        ColumnValues amounts;
        for (const ExpenseCategory& category : c)
            amounts << qMakePair(category.Column(), QVariant(amount));
        // Each day's total is the amount times 1, 2 or 3 in turn, so the total column holds texts
        // of several lengths.
        AddDay(*f, QDate(2010, 4, 1).addDays(d), amount * (d % 3 + 1), amounts);
    }
    Open();
    List(QStringLiteral("2010/04/01"), QStringLiteral("2010/06/30"));
    QTableView* view = w->sListView1;
    // One row per day plus the summary.
    QCOMPARE(view->model()->rowCount(), days + 1);

    // The list draws in the window's font, whatever the skin.
    for (QWidget* part : {static_cast<QWidget*>(view), static_cast<QWidget*>(view->horizontalHeader())}) {
        QCOMPARE(QFontInfo(part->font()).family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(QFontInfo(part->font()).pixelSize(), 11);
    }
    // A cell's text has the style's margin on each side, and the grid line takes the column's last pixel.
    const QFontMetricsF metrics(view->font());
    // For example, a 2 px focus margin gives a 3 px inset on each side, so a 100 px column leaves
    // 100 − 1 − 6 = 93 px for its text.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    for (int column = 0; column < SearchListModel::kColumnCount; ++column) {
        const int width = view->columnWidth(column);
        // A column may grow past its designed width but never shrink below it.
        QVERIFY(width >= SearchListModel::ColumnWidth(column));
        if (designed)
            QCOMPARE(width, SearchListModel::ColumnWidth(column));
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QString text = view->model()->index(row, column).data().toString();
            QVERIFY2(metrics.horizontalAdvance(text) <= width - 1 - 2 * margin,
                     qPrintable(QStringLiteral("%1 in %2 px").arg(text).arg(width)));
        }
    }
    if (amount == 12345678.9) {
        QCOMPARE(view->model()->index(0, 2).data().toString(), QStringLiteral("￥12345678.9"));
        // 12345678.9 × 30 shows whole, as ￥370370367.0, with no exponent.
        QCOMPARE(view->model()->index(days, 2).data().toString(), QStringLiteral("￥370370367.0"));
    }
}

void TestQuery::chineseInTheListKeepsSimplifiedForms() {
    UseSkin(QStringLiteral("Topaz"));
    Open();
    // 合 and 装 are drawn differently in the Japanese face.
    const QString text = QStringLiteral("合计金额服装");
    const QImage simplified = Drawn(Face(QStringLiteral("Noto Sans CJK SC")), text);
    // The two faces must differ on this text, or the comparisons below prove nothing.
    QVERIFY(simplified != Drawn(Face(QStringLiteral("Noto Sans CJK JP")), text));
    // The list's font, and its header's, must draw exactly as the simplified face does.
    QCOMPARE(Drawn(w->sListView1->font(), text), simplified);
    QCOMPARE(Drawn(w->sListView1->horizontalHeader()->font(), text), simplified);
}

void TestQuery::listLooksAsTheStyleDrawsIt_data() {
    QTest::addColumn<QString>("skin");
    // An empty skin name keeps the standard look, because UseSkin returns early.
    QTest::newRow("standard look") << "";
    QTest::newRow("Topaz") << "Topaz";
    QTest::newRow("Walnut") << "Walnut";
}

void TestQuery::listLooksAsTheStyleDrawsIt() {
    QFETCH(QString, skin);
    UseSkin(skin);
    const auto& c = Categories();
    for (int d = 0; d < 25; ++d) {
        ColumnValues amounts;
        for (size_t k = 0; k < c.size(); ++k)
            amounts << qMakePair(c[k].Column(), QVariant(d == 5 ? -12345678.9 : double((k * 37 + d * 11) % 500) / 2));
        AddDay(*f, QDate(2010, 4, 1).addDays(d), 123.4 * d, amounts);
    }
    Open();
    List(QStringLiteral("2010/04/01"), QStringLiteral("2010/06/01"));
    QTableView* view = w->sListView1;
    // The last column made narrower than its texts: they stay inside their cells.
    view->horizontalHeader()->resizeSection(SearchListModel::kColumnCount - 1, 30);
    // The window's own delegate; QStyledItemDelegate is the style's reference drawing.
    auto* ours = view->itemDelegate();
    QStyledItemDelegate styles;
    // Grabs the viewport with the window's delegate, then with the plain one, then puts the
    // window's delegate back so later steps use it.
    auto compare = [&](const char* what) {
        // Lets pending layout and repaints run before grabbing.
        QApplication::processEvents();
        const QImage drawn = view->viewport()->grab().toImage();
        view->setItemDelegate(&styles);
        const QImage expected = view->viewport()->grab().toImage();
        view->setItemDelegate(ours);
        QVERIFY2(drawn == expected, what);
    };
    compare("plain rows");
    view->selectRow(3);
    compare("a selected row");
    // The window is made active and the list focused, so the current cell draws its focus frame.
    w->activateWindow();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(4, 2));
    compare("the current cell with its focus frame");
    // Scrolling to the bottom brings the summary row into view.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    compare("the summary row");
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    compare("the last columns");

    // The header as a plain header of the same settings draws it, at the same height.
    QHeaderView* header = view->horizontalHeader();
    QHeaderView plain(Qt::Horizontal, view);
    plain.setModel(view->model());
    plain.setFont(header->font());
    plain.setDefaultAlignment(header->defaultAlignment());
    // Copies the list header's setting of not highlighting selected sections, so a selected row
    // does not change the header's look in one only.
    plain.setHighlightSections(false);
    for (int column = 0; column < SearchListModel::kColumnCount; ++column)
        plain.resizeSection(column, header->sectionSize(column));
    plain.setGeometry(header->geometry());
    plain.setOffset(header->offset());
    plain.show();
    QApplication::processEvents();
    // Equal size hints mean equal heights.
    QCOMPARE(header->sizeHint(), plain.sizeHint());
    QVERIFY(header->grab().toImage() == plain.grab().toImage());
}

void TestQuery::listLooksAsAPlainTableDrawsIt_data() {
    // The same skins as the delegate test.
    listLooksAsTheStyleDrawsIt_data();
}

// The whole list, grid lines included, as a plain table of the same settings with the style's own delegate draws
// it, pixel for pixel.
void TestQuery::listLooksAsAPlainTableDrawsIt() {
    QFETCH(QString, skin);
    UseSkin(skin);
    const auto& c = Categories();
    for (int d = 0; d < 40; ++d) {
        ColumnValues amounts;
        // The step 1 + d % 4 fills every category, every second, every third or every fourth in
        // turn, leaving NULLs between.
        for (size_t k = 0; k < c.size(); k += 1 + size_t(d % 4))
            amounts << qMakePair(c[k].Column(), QVariant(d == 7 ? -98765432.1 : double((k * 13 + d * 7) % 300) / 4));
        AddDay(*f, QDate(2011, 2, 1).addDays(d), 321.5 * d, amounts);
    }
    Open();
    List(QStringLiteral("2011/02/01"), QStringLiteral("2011/04/01"));
    QTableView* view = w->sListView1;
    // The last column is narrowed to 30 px, as in the delegate test.
    view->horizontalHeader()->resizeSection(SearchListModel::kColumnCount - 1, 30);

    QTableView plain(view->parentWidget());
    plain.setModel(view->model());
    // Sharing the selection model makes the selection and the current cell the same in both
    // tables.
    plain.setSelectionModel(view->selectionModel());
    plain.setFont(view->font());
    plain.setSelectionBehavior(view->selectionBehavior());
    plain.setWordWrap(false);
    plain.setTextElideMode(Qt::ElideNone);
    plain.setShowGrid(true);
    plain.setGridStyle(Qt::SolidLine);
    plain.verticalHeader()->hide();
    // Row heights and the header height are copied, so the rows line up pixel for pixel.
    plain.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    plain.verticalHeader()->setDefaultSectionSize(view->verticalHeader()->defaultSectionSize());
    plain.horizontalHeader()->setFixedHeight(view->horizontalHeader()->height());
    plain.horizontalHeader()->setMinimumSectionSize(view->horizontalHeader()->minimumSectionSize());
    for (int column = 0; column < SearchListModel::kColumnCount; ++column)
        plain.horizontalHeader()->resizeSection(column, view->horizontalHeader()->sectionSize(column));
    plain.setGeometry(view->geometry());
    plain.show();
    // Scroll positions are copied on every call, and both viewports must be the same size before
    // pixels can be compared.
    auto compare = [&](const char* what) {
        plain.verticalScrollBar()->setValue(view->verticalScrollBar()->value());
        plain.horizontalScrollBar()->setValue(view->horizontalScrollBar()->value());
        QApplication::processEvents();
        QCOMPARE(plain.viewport()->size(), view->viewport()->size());
        // Only one widget holds the focus. When the list has it, the list is grabbed first, then
        // the focus moves to the plain table for its grab, then it moves back.
        if (view->hasFocus()) {
            const QImage drawn = view->viewport()->grab().toImage();
            plain.setFocus();
            QApplication::processEvents();
            QVERIFY2(plain.viewport()->grab().toImage() == drawn, what);
            view->setFocus();
        } else {
            QVERIFY2(view->viewport()->grab().toImage() == plain.viewport()->grab().toImage(), what);
        }
    };
    compare("plain rows");
    view->selectRow(5);
    compare("a selected row");
    w->activateWindow();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(6, 3));
    compare("the current cell with its focus frame");
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    compare("the summary row");
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    compare("the last columns");
    // Half the range plus 7 px starts the view partway into a column.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() / 2 + 7);
    view->verticalScrollBar()->setValue(3);
    compare("scrolled to the middle");
}

void TestQuery::chartTitlesForAKnownRange() {
    AddDay(*f, QDate(2010, 4, 1), 1000.0);
    AddDay(*f, QDate(2010, 5, 1), 234.5);
    Open();
    List(QStringLiteral("2010/04/01"), QStringLiteral("2010/05/01"));
    w->sSpeedButton2->click();
    // The range is shown as yyyyMMdd, with the last listing's total 1000 + 234.5 = 1234.5. The bar
    // chart's title has one more blank before the total.
    QCOMPARE(w->DBChart_bing->Title(), QStringLiteral("消费明细项分析图  20100401 / 20100501  消费总金额￥1234.5"));
    QCOMPARE(w->DBChart_zhu->Title(), QStringLiteral("消费明细项分析图  20100401 / 20100501   消费总金额￥1234.5"));

    // New dates without a listing: the new dates, the last listing's total.
    w->datebegin->Clear();
    w->dateend->SetText(QStringLiteral("2010/04/30"));
    w->sSpeedButton2->click();
    // The cleared begin reads as 1899-12-30 and shows as 18991230.
    QCOMPARE(w->DBChart_bing->Title(), QStringLiteral("消费明细项分析图  18991230 / 20100430  消费总金额￥1234.5"));
}

void TestQuery::analysisRightAfterOpeningTitlesZero() {
    const QDate today = QDate::currentDate();
    AddDay(*f, today, 20.0, {{Categories()[3].Column(), 20.0}});
    Open();
    w->sPageControl1->setCurrentWidget(w->sTabSheet2);
    w->sSpeedButton2->click();
    const QString range =
        today.addDays(-30).toString(QStringLiteral("yyyyMMdd")) + " / " + today.toString(QStringLiteral("yyyyMMdd"));
    // No listing has run since the show sequence left RangeTotal at 0, so the title's total reads
    // ￥0.0.
    QCOMPARE(w->DBChart_bing->Title(),
             QStringLiteral("消费明细项分析图  ") + range + QStringLiteral("  消费总金额￥0.0"));
    QCOMPARE(w->DBChart_zhu->Title(),
             QStringLiteral("消费明细项分析图  ") + range + QStringLiteral("   消费总金额￥0.0"));
    // The points are the range's sums all the same.
    QCOMPARE(w->DBChart_bing->Value(3), 20.0);
    QCOMPARE(w->DBChart_zhu->Value(3), 20.0);
}

void TestQuery::chartsHoldAll34PointsInCatalogueOrder() {
    const auto& c = Categories();
    AddDay(*f, QDate(2010, 4, 1), 0.0, {{c[0].Column(), 5.0}, {c[20].Column(), 7.5}});
    AddDay(*f, QDate(2010, 4, 2), 0.0, {{c[20].Column(), 2.5}});
    Open();
    w->sPageControl1->setCurrentWidget(w->sTabSheet2);
    w->datebegin->SetText(QStringLiteral("2010/04/01"));
    w->dateend->SetText(QStringLiteral("2010/04/02"));
    w->sSpeedButton2->click();
    // A reference to the pie's slice vector, taken once.
    const std::vector<CategoryChart::Slice>& slices = w->DBChart_bing->Slices();
    QCOMPARE(slices.size(), size_t(34));
    QCOMPARE(w->DBChart_zhu->PointCount(), 34);
    // Slice colours cycle through the 16-colour palette: slice 20 takes palette[4].
    const auto& palette = CategoryChart::PiePalette();
    for (int i = 0; i < 34; ++i) {
        QCOMPARE(w->DBChart_bing->Label(i), c[static_cast<size_t>(i)].Label());
        QCOMPARE(w->DBChart_zhu->MarkText(i), c[static_cast<size_t>(i)].Label());
        QCOMPARE(slices[static_cast<size_t>(i)].colour, palette[static_cast<size_t>(i % 16)]);
        // Every bar is the same green.
        QCOMPARE(w->DBChart_zhu->PointColour(i), QColor(0, 128, 0));
    }
    QCOMPARE(w->DBChart_bing->Value(0), 5.0);
    // 7.5 + 2.5 over the two days makes 10.
    QCOMPARE(w->DBChart_bing->Value(20), 10.0);
    // The legend is the value, then the label.
    QCOMPARE(w->DBChart_bing->LegendText(20), QStringLiteral("10 电费"));
    // Share of all 15 spent: 10 / 15 = 66.67 % at two decimals.
    QCOMPARE(w->DBChart_bing->MarkText(20), QStringLiteral("电费 66.67 %"));
    // A zero share shows as "0 %", without decimals.
    QCOMPARE(w->DBChart_bing->MarkText(1), QStringLiteral("鞋帽 0 %"));

    // Both fill the chart area between the side margins, one of them visible.
    QCOMPARE(w->DBChart_bing->geometry(), w->DBChart_zhu->geometry());
    QCOMPARE(w->DBChart_bing->x(), 30);
    QCOMPARE(w->DBChart_bing->width(), w->sTabSheet2->width() - 60);
    QCOMPARE(w->DBChart_bing->y(), 33);
    // The chart reaches the tab's last pixel row, since bottom() is height − 1.
    QCOMPARE(w->DBChart_bing->geometry().bottom(), w->sTabSheet2->height() - 1);
}

void TestQuery::percentages_data() {
    QTest::addColumn<QList<double>>("values"); // the first categories; the rest 0
    QTest::addColumn<QStringList>("marks");
    QTest::newRow("one category holds all")
        << QList<double>{0, 0, 42.5} << QStringList{"服装 0 %", "鞋帽 0 %", "饰品 100 %", "蔬菜 0 %"};
    QTest::newRow("negatives by absolute value")
        << QList<double>{30, -10} << QStringList{"服装 75 %", "鞋帽 25 %", "饰品 0 %"};
    QTest::newRow("thirds") << QList<double>{1, 1, 1} << QStringList{"服装 33.33 %", "鞋帽 33.33 %", "饰品 33.33 %"};
    QTest::newRow("one eighth") << QList<double>{1, 7} << QStringList{"服装 12.5 %", "鞋帽 87.5 %"};
    // With nothing spent, every share reads 0 %.
    QTest::newRow("nothing spent") << QList<double>{} << QStringList{"服装 0 %", "鞋帽 0 %", "其他 0 %"};
}

void TestQuery::percentages() {
    QFETCH(QList<double>, values);
    QFETCH(QStringList, marks);
    CategoryChart chart(CategoryChart::Kind::Pie);
    std::vector<double> points(34, 0.0);
    for (int i = 0; i < values.size(); ++i)
        points[static_cast<size_t>(i)] = values[i];
    chart.LoadPoints(points);
    for (int i = 0; i < marks.size(); ++i) {
        // A mark starting with 其他 checks the last point, 33, instead of its position in the list.
        const int point = marks[i].startsWith(QStringLiteral("其他")) ? 33 : i;
        QCOMPARE(chart.MarkText(point), marks[i]);
    }
}

void TestQuery::numberFormats_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("grouped");
    QTest::newRow("zero") << 0.0 << "0 %"
                          << "0";
    QTest::newRow("whole") << 25.0 << "25 %"
                           << "25";
    QTest::newRow("one decimal") << 12.5 << "12.5 %"
                                 << "12.5";
    // Percentages round to two decimals with halves away from zero, so 0.125 gives 0.13. The
    // grouped form keeps three decimals.
    QTest::newRow("rounded half away") << 0.125 << "0.13 %"
                                       << "0.125";
    QTest::newRow("small rounds to zero") << 0.0001 << "0 %"
                                          << "0";
    // Two decimals give 1234567.89. The grouped form gets thousands commas and three decimals:
    // 1,234,567.892.
    QTest::newRow("thousands") << 1234567.8915 << "1234567.89 %"
                               << "1,234,567.892";
    QTest::newRow("exactly a thousand") << 1000.0 << "1000 %"
                                        << "1,000";
    QTest::newRow("negative") << -1234.5 << "-1234.5 %"
                              << "-1,234.5";
    // Rounding to zero drops the minus sign: "0", never "-0".
    QTest::newRow("negative to zero") << -0.0001 << "0 %"
                                      << "0";
    QTest::newRow("hundred") << 100.0 << "100 %"
                             << "100";
}

void TestQuery::numberFormats() {
    QFETCH(double, value);
    QFETCH(QString, percent);
    QFETCH(QString, grouped);
    QCOMPARE(FormatPercent(value), percent);
    QCOMPARE(FormatGrouped(value), grouped);
}

void TestQuery::radioButtonsOnlySwitchVisibility() {
    AddDay(*f, QDate::currentDate(), 9.0, {{Categories()[0].Column(), 9.0}});
    Open();
    w->sPageControl1->setCurrentWidget(w->sTabSheet2);
    QVERIFY(w->DBChart_bing->isVisible());
    QVERIFY(!w->DBChart_zhu->isVisible());
    const QString title = w->DBChart_bing->Title();
    // Opened once the charts are drawn, so any statement recorded from here on would be a new
    // query.
    StatementLog log;
    // A day saved meanwhile shows only after the next 分析.
    AddDay(*f, QDate::currentDate().addDays(-1), 1.0, {{Categories()[0].Column(), 1.0}});
    const QPoint middle = w->DBChart_bing->geometry().center();
    // Finds which chart really covers the middle of the chart area: the topmost child there,
    // walked up to the tab's direct child.
    auto seenChart = [&] {
        QWidget* seen = w->sTabSheet2->childAt(middle);
        while (seen && seen->parentWidget() != w->sTabSheet2)
            seen = seen->parentWidget();
        return seen;
    };
    QCOMPARE(seenChart(), w->DBChart_bing);
    w->Rb_zhu->click();
    // Exactly one chart is shown.
    QVERIFY(w->DBChart_zhu->isVisible());
    QVERIFY(!w->DBChart_bing->isVisible());
    QCOMPARE(seenChart(), w->DBChart_zhu);
    w->Rb_bing->click();
    QCOMPARE(seenChart(), w->DBChart_bing);
    QVERIFY(w->DBChart_bing->isVisible());
    QVERIFY(!w->DBChart_zhu->isVisible());
    // No statement was issued: the radio buttons only show and hide the charts.
    QVERIFY(log.items.isEmpty());
    // Still 9 from the first analysis, not 10 with the day added since.
    QCOMPARE(w->DBChart_bing->Value(0), 9.0);
    QCOMPARE(w->DBChart_bing->Title(), title);
}

void TestQuery::barAxisNumbersStandOutFromTheirGround_data() {
    QTest::addColumn<QString>("skin");
    QTest::addColumn<double>("amount"); // each category's sum
    QTest::newRow("Topaz, household sums") << "Topaz" << 300.0;
    QTest::newRow("Walnut, household sums") << "Walnut" << 300.0;
    QTest::newRow("Topaz, hundreds of millions") << "Topaz" << 123456789.0;
    QTest::newRow("Walnut, hundreds of millions") << "Walnut" << 123456789.0;
}

void TestQuery::barAxisNumbersStandOutFromTheirGround() {
    QFETCH(QString, skin);
    QFETCH(double, amount);
    UseSkin(skin);
    ColumnValues amounts;
    for (size_t k = 0; k < Categories().size(); ++k)
        amounts << qMakePair(Categories()[k].Column(), QVariant(amount * double(k % 4 + 1) / 4));
    AddDay(*f, QDate::currentDate(), amount, amounts);
    Open();
    w->sPageControl1->setCurrentWidget(w->sTabSheet2);
    w->Rb_zhu->click();
    w->sSpeedButton2->click();
    CategoryChart* chart = w->DBChart_zhu;
    QVERIFY(chart->isVisible());
    const QColor ink = chart->AxisLabelColour();

    // The labels' pixels are where the chart drawn with and without them differs.
    const QImage with = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Transparent labels draw nothing, leaving the chart's own ground where the labels sit.
    chart->SetAxisLabelColour(Qt::transparent);
    const QImage ground = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    chart->SetAxisLabelColour(ink);
    QCOMPARE(with.size(), ground.size());

    // Each label is a band of rows; its box reaches from its first to its last differing pixel.
    QList<QRect> labels;
    for (int y = 0; y < with.height(); ++y) {
        int left = -1;
        int right = -1;
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) != ground.pixel(x, y)) {
                left = left < 0 ? x : left;
                right = x;
            }
        }
        if (left < 0)
            continue;
        // A row joins the previous box only when it lies directly below; a row without differences
        // starts a new label.
        if (!labels.isEmpty() && labels.last().bottom() == y - 1)
            labels.last() = labels.last().united(QRect(left, y, right - left + 1, 1));
        else
            labels << QRect(left, y, right - left + 1, 1);
    }
    // At least three label bands are needed for the check to mean anything.
    QVERIFY2(labels.size() >= 3, qPrintable(QString::number(labels.size())));
    for (const QRect& label : labels) {
        for (int y = label.top(); y <= label.bottom(); ++y) {
            for (int x = label.left(); x <= label.right(); ++x) {
                // Every pixel under a label must reach the WCAG AA ratio of 4.5:1 against the
                // label's colour.
                const QColor behind = ground.pixelColor(x, y);
                QVERIFY2(
                    Contrast(ink, behind) >= 4.5,
                    qPrintable(QStringLiteral("%1 behind the label at (%2, %3)").arg(behind.name()).arg(x).arg(y)));
            }
        }
    }
}

void TestQuery::hugeSumsKeepTheChartsInShape_data() {
    const double largest = std::numeric_limits<double>::max();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QList<double>>("values"); // repeated over the 34 categories
    QTest::newRow("hundreds of millions") << QList<double>{123456789.0, 987654321.5};
    QTest::newRow("beyond a trillion, both signs") << QList<double>{1e15, -9.87e15, 3.5};
    QTest::newRow("the largest doubles") << QList<double>{largest, -largest};
    QTest::newRow("sums beyond a double") << QList<double>{inf, 12.5, -inf};
}

void TestQuery::hugeSumsKeepTheChartsInShape() {
    QFETCH(QList<double>, values);
    std::vector<double> points;
    // The listed values repeat over the 34 categories.
    for (int i = 0; i < kCategoryCount; ++i)
        points.push_back(values[i % values.size()]);
    Open();
    w->sPageControl1->setCurrentWidget(w->sTabSheet2);
    for (CategoryChart* chart : {w->DBChart_bing, w->DBChart_zhu}) {
        chart->show();
        chart->LoadPoints(points);
        // The chart lays itself out anew from the event loop, as before it is drawn.
        QApplication::processEvents();
        const QRectF legend = chart->LegendArea();
        const QRectF plot = chart->PlotArea();
        // The legend stays inside the chart and off the plot.
        QVERIFY2(QRectF(chart->rect()).contains(legend), qPrintable(chart->objectName()));
        QVERIFY2(!legend.intersects(plot), qPrintable(chart->objectName()));
        // The chart keeps most of its room.
        QVERIFY2(plot.width() > 0.4 * chart->width(), qPrintable(QString::number(plot.width())));
        for (int i = 0; i < kCategoryCount; ++i)
            QVERIFY(chart->LegendText(i).size() <= 16 + 1 + chart->Label(i).size());
    }
    // Every bar in its place within a finite axis; a bar beyond it (a sum beyond a double or near its limit)
    // reaches the axis's edge.
    CategoryChart* barChart = w->DBChart_zhu;
    const std::vector<double>& bars = barChart->BarHeights();
    QCOMPARE(bars.size(), size_t(kCategoryCount));
    QVERIFY(std::isfinite(barChart->AxisMin()) && std::isfinite(barChart->AxisMax()));
    for (int i = 0; i < kCategoryCount; ++i) {
        // Each bar is its value clamped to the finite axis: infinity gives AxisMax() and minus
        // infinity gives AxisMin().
        QCOMPARE(bars[static_cast<size_t>(i)],
                 std::clamp(points[static_cast<size_t>(i)], barChart->AxisMin(), barChart->AxisMax()));
        // Drawn where it belongs: within the chart's room, in its own slot.
        const QRectF front = barChart->BarFront(i);
        const QRectF plot = barChart->PlotArea();
        QVERIFY2(front.left() >= plot.left() && front.right() <= plot.right() && front.top() >= plot.top() &&
                     front.bottom() <= plot.bottom(),
                 qPrintable(QString::number(i)));
        // Bars run left to right without touching their neighbours.
        QVERIFY(i == 0 || barChart->BarFront(i - 1).right() < front.left());
    }
}

void TestQuery::analysisAgainAndAgainKeepsItsSlices() {
    // Two days near the largest double: the range's 服装 sum lies beyond a double.
    const auto& c = Categories();
    AddDay(*f, QDate(2010, 4, 1), 1.7e308, {{c[0].Column(), 1.7e308}, {c[3].Column(), 25.0}});
    AddDay(*f, QDate(2010, 4, 2), 1.7e308, {{c[0].Column(), 1.7e308}, {c[3].Column(), 75.0}});
    Open();
    w->sPageControl1->setCurrentWidget(w->sTabSheet2);
    w->datebegin->SetText(QStringLiteral("2010/04/01"));
    w->dateend->SetText(QStringLiteral("2010/04/02"));
    const std::vector<CategoryChart::Slice>& slices = w->DBChart_bing->Slices();
    // The address of the slice storage, used to check that every analysis refills the same vector
    // instead of building a new one.
    const CategoryChart::Slice* made = slices.data();
    QCOMPARE(slices.size(), size_t(kCategoryCount));
    for (int round = 0; round < 5; ++round) {
        w->sSpeedButton2->click();
        // Grabbing paints the pie, so each round also draws with the new slices.
        w->DBChart_bing->grab();
        // The same 34 slices every time, each of a size and an angle the pie can draw.
        QCOMPARE(w->DBChart_bing->Slices().data(), made);
        QCOMPARE(slices.size(), size_t(kCategoryCount));
        for (const CategoryChart::Slice& slice : slices)
            QVERIFY(std::isfinite(slice.size) && std::isfinite(slice.start) && std::isfinite(slice.span));
        // 1.7e308 + 1.7e308 overflows to infinity.
        QCOMPARE(w->DBChart_bing->Value(0), std::numeric_limits<double>::infinity());
        // The infinite sum takes the whole pie, so the finite 蔬菜 sum of 100 shows as 0 %.
        QCOMPARE(w->DBChart_bing->MarkText(0), QStringLiteral("服装 100 %"));
        QCOMPARE(w->DBChart_bing->MarkText(3), QStringLiteral("蔬菜 0 %"));
        // The legend writes infinity as INF.
        QCOMPARE(w->DBChart_bing->LegendText(0), QStringLiteral("INF 服装"));
        QCOMPARE(w->DBChart_bing->LegendText(3), QStringLiteral("100 蔬菜"));
    }
    // Sums a double holds again: the same slices, sized anew.
    AddDay(*f, QDate(2010, 4, 3), 1.0, {{c[3].Column(), 1.0}});
    w->dateend->SetText(QStringLiteral("2010/04/03"));
    w->datebegin->SetText(QStringLiteral("2010/04/02"));
    // Sets 服装 on 2010-04-02 to 3, so the range from 04-02 to 04-03 sums 服装 to 3 and 蔬菜 to 75 + 1 =
    // 76.
    f->Exec(QStringLiteral("update tbl_record set R1_fuzhuang = 3 where Redate = '2010-04-02'"));
    w->sSpeedButton2->click();
    QCOMPARE(w->DBChart_bing->Slices().data(), made);
    QCOMPARE(slices[0].size, 3.0);
    QCOMPARE(slices[3].size, 76.0);
    // 3 / 79 = 3.797… %, which rounds to 3.80 and shows as 3.8.
    QCOMPARE(w->DBChart_bing->MarkText(0), QStringLiteral("服装 3.8 %"));
}

void TestQuery::pictureIsAlwaysTheBmpOfThePie() {
    AddDay(*f, QDate::currentDate(), 30.0, {{Categories()[0].Column(), 10.0}, {Categories()[5].Column(), 20.0}});
    Open();
    w->sPageControl1->setCurrentWidget(w->sTabSheet2);
    // The bar chart is on screen, yet the picture must show the pie.
    w->Rb_zhu->click();
    QVERIFY(w->DBChart_zhu->isVisible());
    QTemporaryDir dir;
    // The name ends in .jpg, but BMP bytes are written all the same.
    const QString path = dir.filePath(QStringLiteral("chart.jpg"));
    QFile::remove(path);
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(500000, 'x')); // replaced without a question
    }
    // The scripted file dialog returns this name.
    Boxes().SetNextFileName(path);
    w->sSpeedButton3->click();
    QVERIFY(Boxes().History().isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // BMP files begin with "BM".
    QVERIFY(bytes.startsWith("BM"));
    QImage picture;
    QVERIFY(picture.loadFromData(bytes, "BMP"));
    // The picture has the pie widget's size and the pie's pixels.
    QCOMPARE(picture.size(), w->DBChart_bing->size());
    const QImage pie = w->DBChart_bing->grab().toImage().convertToFormat(picture.format());
    const QImage bar = w->DBChart_zhu->grab().toImage().convertToFormat(picture.format());
    QCOMPARE(picture, pie);
    QVERIFY(picture != bar);

    // Cancelling the dialog writes nothing.
    QFile::remove(path);
    w->sSpeedButton3->click();
    QVERIFY(!QFile::exists(path));
}

void TestQuery::pictureToAnUncreatableFileShowsTheError() {
    Open();
    QTemporaryDir dir;
    // The folder does not exist, so the file cannot be created.
    const QString path = dir.filePath(QStringLiteral("no such folder/chart.bmp"));
    Boxes().SetNextFileName(path);
    w->sSpeedButton3->click();
    QCOMPARE(Boxes().History().size(), 1);
    const ShownBox box = Boxes().History()[0];
    QCOMPARE(box.icon, BoxIcon::Error);
    // The error text starts with the "Cannot create file" message for the path.
    QVERIFY2(box.text.startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(path)), qPrintable(box.text));
    // Longer than the prefix with a period, so a reason follows it.
    QVERIFY(box.text.size() > QStringLiteral("Cannot create file \"%1\". .").arg(path).size());
    // The window stays open after the error.
    QVERIFY(w->isVisible());
}

void TestQuery::pictureDialogSpeaksChinese() {
    Open();
    w->sPageControl1->setCurrentWidget(w->sTabSheet2);
    QTemporaryDir dir;
    // A folder and a file, so the dialog lists one row of each kind.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("账单")));
    {
        QFile picture(dir.filePath(QStringLiteral("饼形图.bmp")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write(QByteArray(5000, 'x'));
    }
    // The reference formatting of sizes and dates in Chinese.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    // Mnemonics such as "(&S)" are the only Latin letters a Chinese label carries.
    auto words = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\(&[A-Za-z]\\)"))); };
    QStringList seen;
    // Inside the real dialog this records the title, then for each row its name, size, kind and
    // date. For the file it adds the Chinese size, and for each row the Chinese date. Any Latin
    // text found is recorded too, which breaks the expected count.
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // Any other modal window is closed.
        if (!dialog) {
            modal->close();
            return;
        }
        seen << dialog->windowTitle();
        dialog->setDirectory(dir.path());
        dialog->setNameFilter(QStringLiteral("*"));
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        QAbstractItemModel* model = view ? view->model() : nullptr;
        const QModelIndex root = view ? view->rootIndex() : QModelIndex();
        // The file model fills asynchronously, so this waits up to 5 s for both entries.
        if (model && QTest::qWaitFor([&] { return model->rowCount(root) == 2; }, 5000)) {
            for (int row = 0; row < 2; ++row) {
                const QString name = model->index(row, 0, root).data().toString();
                const QFileInfo info(dir.filePath(name));
                seen << name << model->index(row, 1, root).data().toString()
                     << model->index(row, 2, root).data().toString() << model->index(row, 3, root).data().toString();
                if (info.isFile())
                    seen << chinese.formattedDataSize(info.size());
                seen << chinese.toString(info.lastModified(), QLocale::ShortFormat);
            }
            // The date column shows the whole date.
            const QString date = model->index(0, 3, root).data().toString();
            // A date column narrower than its text would show the date cut.
            if (view->header()->sectionSize(3) < view->fontMetrics().horizontalAdvance(date))
                seen << QStringLiteral("date cut short");
            for (int column = 0; column < 4; ++column)
                if (words(model->headerData(column, Qt::Horizontal).toString()).contains(latin))
                    seen << QStringLiteral("header: ") + model->headerData(column, Qt::Horizontal).toString();
        }
        for (auto* label : dialog->findChildren<QLabel*>())
            if (label->isVisibleTo(dialog) && words(label->text()).contains(latin))
                seen << QStringLiteral("label: ") + label->text();
        for (auto* button : dialog->findChildren<QAbstractButton*>())
            if (button->isVisibleTo(dialog) &&
                (words(button->text()).contains(latin) || button->toolTip().contains(latin)))
                seen << QStringLiteral("button: ") + button->text() + u'/' + button->toolTip();
        dialog->reject();
    });
    // The program's own dialog, as the program shows it, not the tests' scripted one.
    QtBoxPresenter qtBoxes;
    // The real presenter is swapped in for the click, so the program's own file dialog appears.
    // The Scope in real keeps the swap until the test ends.
    auto real = TheBoxPresenter().Replace(&qtBoxes);
    w->sSpeedButton3->click();
    // 12 = the title, 5 texts for the folder (it has no Chinese size) and 6 for the file. Any
    // extra entry is a Latin finding.
    QVERIFY2(seen.size() == 12, qPrintable(seen.join(u'|')));
    QCOMPARE(seen[0], QStringLiteral("另存为"));
    // The folder and the file, each: name, size, kind, date as shown; then the size and date in Chinese.
    const int folder = seen[1] == QStringLiteral("账单") ? 1 : 7;
    const int file = folder == 1 ? 6 : 1;
    QCOMPARE(seen[folder + 2], QStringLiteral("文件夹"));
    // The folder's date column equals the Chinese short date.
    QCOMPARE(seen[folder + 3], seen[folder + 4]);
    QVERIFY2(!seen[folder + 3].contains(latin), qPrintable(seen[folder + 3]));
    QCOMPARE(seen[file], QStringLiteral("饼形图.bmp"));
    // The file's size column equals the Chinese size, and its date column equals the Chinese date.
    QCOMPARE(seen[file + 1], seen[file + 4]);
    QCOMPARE(seen[file + 3], seen[file + 5]);
    QVERIFY(!seen.join(u'|').contains(QStringLiteral("date cut short")));
}

VANTORA_TEST_MAIN(TestQuery)
#include "tst_query.moc"
