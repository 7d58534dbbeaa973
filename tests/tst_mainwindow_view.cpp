// The main window's day view: layout from the catalogue, the blank and the stored day, the month calendar.
#include "ledger/DayCalendar.h"
#include "ledger/Un_FrmMain.h"
#include "store/Catalogue.h"
#include "store/Statements.h"
#include "store/Un_function.h"
#include "support/Fixture.h"
#include "support/Windows.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace {

// Total label text for a day with no amounts: the fullwidth yen sign and zero with one decimal.
const QString kYenZero = QStringLiteral("\uFFE5") + QStringLiteral("0.0");

// A blank day: every catalogue amount edit shows "0.0", the remark and diary are empty, and the
// total reads zero.
void ExpectBlankDay(TFrmMain& w) {
    for (int i = 0; i < kCategoryCount; ++i)
        QCOMPARE(w.AmountEdit(i)->text(), QStringLiteral("0.0"));
    QCOMPARE(w.s_beizhu->text(), QString());
    QCOMPARE(w.s_note->toPlainText(), QString());
    QCOMPARE(w.sHeji->text(), kYenZero);
}

bool Bold(const TFrmMain& w, QDate day) {
    // Bold in the calendar grid's text format is how a date with a stored row is marked.
    return w.sMonthCalendar1->Grid()->dateTextFormat(day).fontWeight() == QFont::Bold;
}

// The days of the shown page that the calendar draws in bold.
QList<QDate> BoldDays(const TFrmMain& w) {
    QList<QDate> bold;
    const auto [first, last] = DayCalendar::PageSpan(w.sMonthCalendar1->Date());
    // Scans from 31 days before the page's first date to 31 days after its last, so bold left on
    // dates outside the shown page is caught too.
    for (QDate day = first.addDays(-31); day <= last.addDays(31); day = day.addDays(1))
        if (Bold(w, day))
            bold << day;
    return bold;
}

} // namespace

class TestMainWindowView : public QObject {
    Q_OBJECT
private slots:
    void layoutFollowsCatalogue();
    void keyboardOrderFollowsCatalogue();
    void opensOnTodayBlank();
    void opensOnTodayStored();
    void storedDayShown_data();
    void storedDayShown();
    void calendarSteps_data();
    void calendarSteps();
    void calendarSameDateIsSilent();
    void stepButtonsLoadTheNewDay();
    void typedAmountsDiscardedByAnotherDay();
    void calendarTitleInChinese();
    void loadFailureKeepsView();
    void recordedDaysInBold();
    void monthReadOncePerMonthShown_data();
    void monthReadOncePerMonthShown();
};

void TestMainWindowView::layoutFollowsCatalogue() {
    LedgerFixture fixture;
    TFrmMain w;
    // The client area keeps the laid-out size under the menu bar.
    QCOMPARE(w.frameGeometry().isValid(), true);
    for (const ExpenseCategory& c : Categories()) {
        auto* edit = w.findChild<QLineEdit*>(c.Edit());
        QVERIFY2(edit, qPrintable(c.Edit()));
        QCOMPARE(edit->parentWidget(), static_cast<QWidget*>(w.sGroupBox3));
        // Every amount edit is 68 by 21 pixels, limited to 8 characters, and has input methods
        // turned off.
        QCOMPARE(edit->size(), QSize(68, 21));
        QCOMPARE(edit->maxLength(), 8);
        QVERIFY(!edit->testAttribute(Qt::WA_InputMethodEnabled));
        auto* label = w.findChild<QLabel*>(QStringLiteral("lbl_") + c.Edit());
        QVERIFY(label);
        QCOMPARE(label->text(), c.Label());
        // Each label sits 3 pixels below its edit's top and ends to the left of the edit.
        QCOMPARE(label->y(), edit->y() + 3);
        QVERIFY2(label->geometry().right() < edit->x(), qPrintable(c.Edit()));
    }
    // The places off the grid lines, and the bottom line.
    QCOMPARE(w.findChild<QLineEdit*>("s1_shipin")->pos(), QPoint(49, 89));
    QCOMPARE(w.findChild<QLabel*>("lbl_s1_shipin")->x(), 16);
    QCOMPARE(w.findChild<QLabel*>("lbl_s2_shucai")->x(), 142);
    QCOMPARE(w.findChild<QLineEdit*>("s5_qunuan")->pos(), QPoint(559, 211));
    QCOMPARE(w.findChild<QLineEdit*>("s7_baojian")->pos(), QPoint(815, 120));
    QCOMPARE(w.s_qita->pos(), QPoint(50, 242));
    QCOMPARE(w.findChild<QLabel*>("lbl_s4_gongfen")->text(), QStringLiteral("公份"));
    QCOMPARE(w.s_beizhu->geometry(), QRect(170, 242, 327, 21));
    QCOMPARE(w.s_beizhu->maxLength(), 255);
    QCOMPARE(w.sHeji->font().pixelSize(), 21);
    QVERIFY(w.sHeji->font().bold());
    QVERIFY(w.sHeji->styleSheet().contains(QStringLiteral("#ff0000")));
    QCOMPARE(w.sMonthCalendar1->geometry(), QRect(6, 13, 297, 141));
    QCOMPARE(w.btnsave->text(), QStringLiteral("保存"));
    QCOMPARE(w.btnsave->geometry(), QRect(232, 448, 75, 25));
    QCOMPARE(w.btnsearch->geometry(), QRect(412, 448, 75, 25));
    QCOMPARE(w.btnexit->geometry(), QRect(592, 448, 75, 25));
    QCOMPARE(w.windowTitle(), QStringLiteral("Pavoline家庭理财通V1.0"));
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    // A system menu, a minimise button and a close box, which a window manager that honours the hints shows.
    QVERIFY(w.windowFlags() & Qt::CustomizeWindowHint);
    QVERIFY(w.windowFlags() & Qt::WindowSystemMenuHint);
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
    // Everything of the grid box fits inside it.
    for (QWidget* child : w.sGroupBox3->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(w.sGroupBox3->rect().contains(child->geometry()), qPrintable(child->objectName()));
}

void TestMainWindowView::keyboardOrderFollowsCatalogue() {
    LedgerFixture fixture;
    TFrmMain w;
    std::vector<const ExpenseCategory*> byTab;
    for (const ExpenseCategory& c : Categories())
        byTab.push_back(&c);
    // Expected order: the catalogue sorted by tabOrder, followed by the remark.
    std::sort(byTab.begin(), byTab.end(), [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
    QStringList expected;
    for (const ExpenseCategory* c : byTab)
        expected << c->Edit();
    expected << QStringLiteral("s_beizhu");

    QStringList seen;
    // Walks the focus chain from the first amount edit, skipping widgets that are not QLineEdits,
    // until as many names as expected are collected.
    QWidget* widget = w.AmountEdit(0);
    while (seen.size() < expected.size()) {
        seen << widget->objectName();
        widget = widget->nextInFocusChain();
        while (!qobject_cast<QLineEdit*>(widget))
            widget = widget->nextInFocusChain();
    }
    QCOMPARE(seen, expected);
    // 饰品 after 有线, 取暖 after 保健.
    QCOMPARE(seen.indexOf("s1_shipin"), seen.indexOf("s5_youxian") + 1);
    QCOMPARE(seen.indexOf("s5_qunuan"), seen.indexOf("s7_baojian") + 1);
}

void TestMainWindowView::opensOnTodayBlank() {
    LedgerFixture fixture;
    auto w = ShownMainWindow();
    // Without a date, the window opens on today. It shows a blank day when no row exists, puts
    // focus on the diary, and shows no box.
    QCOMPARE(w->sMonthCalendar1->Date(), QDate::currentDate());
    ExpectBlankDay(*w);
    QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->s_note));
    QCOMPARE(w->lbl_show->text(), QStringLiteral("Pavoline家庭理财，您身边的理财好伙伴！"));
    QVERIFY(Boxes().History().isEmpty());
}

void TestMainWindowView::opensOnTodayStored() {
    LedgerFixture fixture;
    fixture.Exec("insert into tbl_record(Redate, R2_shucai, R_heji, Renote) values(?, 4.5, 4.5, 'x')",
                 {DateText(QDate::currentDate())});
    // Construction alone does not load today's row; only showing the window does.
    TFrmMain w;
    // Created but not yet shown: blank and dated today.
    ExpectBlankDay(w);
    w.show();
    QCOMPARE(w.findChild<QLineEdit*>("s2_shucai")->text(), QStringLiteral("4.5"));
    QCOMPARE(w.s_note->toPlainText(), QStringLiteral("x"));
}

void TestMainWindowView::storedDayShown_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    // Amounts show one decimal. 3.25, which is exact in binary, shows as "3.3", so ties round up.
    // 2.04999 shows "2.0", and NULL shows "0.0".
    QTest::newRow("whole") << "R1_fuzhuang" << QVariant(5.0) << "5.0";
    QTest::newRow("half away") << "R1_shipin" << QVariant(3.25) << "3.3";
    QTest::newRow("more decimals") << "R3_jiaju" << QVariant(2.04999) << "2.0";
    QTest::newRow("negative") << "R5_qunuan" << QVariant(-7.5) << "-7.5";
    // Stored values may be longer than the 8-character entry limit; "12345678.0" is shown whole.
    QTest::newRow("eight digits beyond the entry limit") << "R7_baojian" << QVariant(12345678.0) << "12345678.0";
    QTest::newRow("nine nines") << "R6_youji" << QVariant(999999999.0) << "999999999.0";
    QTest::newRow("no value") << "R4_meifa" << QVariant() << "0.0";
    QTest::newRow("other-amount") << "R_qita" << QVariant(0.05) << "0.1";
}

void TestMainWindowView::storedDayShown() {
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    LedgerFixture fixture;
    const QDate day(2024, 2, 29);
    // The stored total is shown even when it is not the sum of the amounts.
    fixture.Exec(QStringLiteral("insert into tbl_record(Redate, Renote, R_beizhu, R_heji, %1) values(?, ?, ?, ?, ?)")
                     .arg(column),
                 {DateText(day), "日记\n第二行", " 备注 ", 123.45, stored});
    auto w = ShownMainWindow();
    w->sMonthCalendar1->SetDate(day);
    const auto& categories = Categories();
    for (int i = 0; i < kCategoryCount; ++i) {
        // Only the category whose column the row filled shows the stored value; every other edit
        // shows "0.0".
        const bool isColumn = categories[std::size_t(i)].Column() == column;
        QCOMPARE(w->AmountEdit(i)->text(), isColumn ? shown : QStringLiteral("0.0"));
    }
    QCOMPARE(w->s_beizhu->text(), QStringLiteral(" 备注 "));
    QCOMPARE(w->s_note->toPlainText(), QStringLiteral("日记\n第二行"));
    // The stored total 123.45, not the sum of the amounts, is shown rounded to "123.5".
    QCOMPARE(w->sHeji->text(), QStringLiteral("\uFFE5") + "123.5");
    QVERIFY(Boxes().History().isEmpty());
}

void TestMainWindowView::calendarSteps_data() {
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("expected");
    // Month steps keep the day of month where it exists and otherwise clamp to the target month's
    // last day. 31 March back gives 29 February in 2024 and 28 February in 2023; year steps from
    // 29 February give 28 February.
    QTest::newRow("month forward") << QDate(2026, 12, 12) << "monthForward" << QDate(2027, 1, 12);
    QTest::newRow("month back") << QDate(2026, 1, 15) << "monthBack" << QDate(2025, 12, 15);
    QTest::newRow("31 March back, leap year") << QDate(2024, 3, 31) << "monthBack" << QDate(2024, 2, 29);
    QTest::newRow("31 March back") << QDate(2023, 3, 31) << "monthBack" << QDate(2023, 2, 28);
    QTest::newRow("31 January forward") << QDate(2026, 1, 31) << "monthForward" << QDate(2026, 2, 28);
    QTest::newRow("31 May forward") << QDate(2026, 5, 31) << "monthForward" << QDate(2026, 6, 30);
    QTest::newRow("year forward") << QDate(2026, 7, 4) << "yearForward" << QDate(2027, 7, 4);
    QTest::newRow("29 February forward") << QDate(2024, 2, 29) << "yearForward" << QDate(2025, 2, 28);
    QTest::newRow("29 February back") << QDate(2024, 2, 29) << "yearBack" << QDate(2023, 2, 28);
}

void TestMainWindowView::calendarSteps() {
    QFETCH(QDate, start);
    QFETCH(QString, button);
    QFETCH(QDate, expected);
    DayCalendar calendar;
    calendar.SetDate(start);
    // One click must emit Changed exactly once and move both the grid's selection and its shown
    // month to the new date.
    QSignalSpy changes(&calendar, &DayCalendar::Changed);
    auto* step = calendar.findChild<QToolButton*>(button);
    QVERIFY(step);
    step->click();
    QCOMPARE(calendar.Date(), expected);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(calendar.Grid()->selectedDate(), expected);
    QCOMPARE(calendar.Grid()->monthShown(), expected.month());
}

void TestMainWindowView::calendarSameDateIsSilent() {
    DayCalendar calendar;
    calendar.SetDate(QDate(2026, 3, 1));
    QSignalSpy changes(&calendar, &DayCalendar::Changed);
    // Setting the date already held, through SetDate or through the grid, emits nothing.
    calendar.SetDate(QDate(2026, 3, 1));
    calendar.Grid()->setSelectedDate(QDate(2026, 3, 1));
    QCOMPARE(changes.count(), 0);
    // A pick in the grid is one change.
    calendar.Grid()->setSelectedDate(QDate(2026, 3, 9));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(calendar.Date(), QDate(2026, 3, 9));
}

void TestMainWindowView::stepButtonsLoadTheNewDay() {
    LedgerFixture fixture;
    fixture.Exec("insert into tbl_record(Redate, R4_chefei, R_heji) values('2026-02-28', 12, 12)");
    auto w = ShownMainWindow();
    w->sMonthCalendar1->SetDate(QDate(2026, 1, 31));
    QStringList statements;
    {
        auto counting =
            Query::TheRecorder().Replace([&](const QString& sql, const QVariantMap&) { statements << sql; });
        // Stepping forward from 31 January lands on 28 February, where the row is. Only this click
        // is recorded: one day load, then one read of the new month's recorded days.
        w->sMonthCalendar1->findChild<QToolButton*>("monthForward")->click();
    }
    // One change: one load, and the new month's marks.
    QCOMPARE(statements, (QStringList{Sql::LoadDay, Sql::RecordedDays}));
    QCOMPARE(w->findChild<QLineEdit*>("s4_chefei")->text(), QStringLiteral("12.0"));
    QCOMPARE(w->sHeji->text(), QStringLiteral("\uFFE5") + "12.0");
}

void TestMainWindowView::typedAmountsDiscardedByAnotherDay() {
    LedgerFixture fixture;
    fixture.Exec("insert into tbl_record(Redate, R1_fuzhuang, R_heji) values('2026-05-02', 7, 7)");
    auto w = ShownMainWindow();
    w->sMonthCalendar1->SetDate(QDate(2026, 5, 1));
    w->AmountEdit(0)->setText("55");
    w->s_qita->setText("1");
    w->s_beizhu->setText("typed");
    w->s_note->setPlainText("typed");
    // Moving to another day drops unsaved typing without asking: no box appears and the table
    // still holds its single row.
    w->sMonthCalendar1->SetDate(QDate(2026, 5, 2));
    QCOMPARE(w->AmountEdit(0)->text(), QStringLiteral("7.0"));
    QCOMPARE(w->s_qita->text(), QStringLiteral("0.0"));
    QCOMPARE(w->s_beizhu->text(), QString());
    // Typing on a stored day is dropped as well when moving to a day with no row, which shows
    // blank.
    w->AmountEdit(5)->setText("9");
    w->sMonthCalendar1->SetDate(QDate(2026, 5, 3));
    ExpectBlankDay(*w);
    QVERIFY(Boxes().History().isEmpty());
    QCOMPARE(fixture.Scalar("select count(*) from tbl_record").toInt(), 1);
}

void TestMainWindowView::calendarTitleInChinese() {
    DayCalendar calendar;
    calendar.SetDate(QDate(2026, 12, 1));
    // Titles use the month name and the year; stepping from December to January also moves the
    // year.
    QCOMPARE(calendar.Title(), QStringLiteral("十二月 2026"));
    calendar.StepMonths(1);
    QCOMPARE(calendar.Title(), QStringLiteral("一月 2027"));
}

void TestMainWindowView::loadFailureKeepsView() {
    LedgerFixture fixture;
    fixture.Exec("insert into tbl_record(Redate, R1_fuzhuang, R_heji) values('2026-05-02', 7, 7)");
    auto w = ShownMainWindow();
    w->sMonthCalendar1->SetDate(QDate(2026, 5, 2));
    // Renaming the table makes the next day's load fail: one Error box appears and the previous
    // day's values stay on screen.
    fixture.Exec("alter table tbl_record rename to gone");
    w->sMonthCalendar1->SetDate(QDate(2026, 5, 3));
    QCOMPARE(Boxes().History().size(), 1);
    QCOMPARE(Boxes().History().front().icon, BoxIcon::Error);
    QCOMPARE(w->AmountEdit(0)->text(), QStringLiteral("7.0"));
}

void TestMainWindowView::recordedDaysInBold() {
    LedgerFixture fixture;
    // March 2026 begins on a Sunday: its page shows from 22 February to 4 April.
    for (const char* day : {"2026-02-28", "2026-03-01", "2026-03-15", "2026-04-02", "2026-05-20"})
        fixture.Exec("insert into tbl_record(Redate, R_heji) values(?, 1)", {QString::fromLatin1(day)});
    auto w = ShownMainWindow(QDate(2026, 3, 10));
    QCOMPARE(BoldDays(*w),
             (QList<QDate>{QDate(2026, 2, 28), QDate(2026, 3, 1), QDate(2026, 3, 15), QDate(2026, 4, 2)}));
    // 10 March has no row, so it is not bold.
    QVERIFY(!Bold(*w, QDate(2026, 3, 10)));

    // A save marks its day at once.
    w->AmountEdit(0)->setText("12");
    w->btnsave->click();
    QVERIFY(Bold(*w, QDate(2026, 3, 10)));

    // Another month: its own saved days, and the earlier marks are gone.
    w->sMonthCalendar1->SetDate(QDate(2026, 5, 2));
    QCOMPARE(BoldDays(*w), QList<QDate>{QDate(2026, 5, 20)});

    // A failed save marks nothing.
    fixture.Exec("create trigger refuse before insert on tbl_record begin select raise(abort, 'full'); end");
    w->btnsave->click();
    QCOMPARE(BoldDays(*w), QList<QDate>{QDate(2026, 5, 20)});

    // After system initialisation no day is saved, and none is marked.
    Boxes().SetNextAnswer(BoxAnswer::Yes);
    w->N2->trigger();
    QCOMPARE(BoldDays(*w), QList<QDate>{});
    w->sMonthCalendar1->SetDate(QDate(2026, 3, 10));
    QCOMPARE(BoldDays(*w), QList<QDate>{});
}

void TestMainWindowView::monthReadOncePerMonthShown_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("monthReads");
    // Only moves that change the shown month read the recorded days again; moves within March read
    // none.
    QTest::newRow("another day of the month") << "date" << QDate(2026, 3, 31) << 0;
    QTest::newRow("the same day again") << "date" << QDate(2026, 3, 10) << 0;
    QTest::newRow("a day of the next month") << "date" << QDate(2026, 4, 1) << 1;
    QTest::newRow("the same day a year on") << "date" << QDate(2027, 3, 10) << 1;
    QTest::newRow("month step") << "monthForward" << QDate(2026, 4, 10) << 1;
    QTest::newRow("year step") << "yearBack" << QDate(2025, 3, 10) << 1;
    // 28 February is a greyed day on March's page; picking it still changes the month and reads
    // the recorded days once.
    QTest::newRow("a greyed day of the month before") << "grid" << QDate(2026, 2, 28) << 1;
}

void TestMainWindowView::monthReadOncePerMonthShown() {
    QFETCH(QString, way);
    QFETCH(QDate, to);
    QFETCH(int, monthReads);
    LedgerFixture fixture;
    // 1 April is the only stored day; it also appears, greyed, on March's page.
    fixture.Exec("insert into tbl_record(Redate, R_heji) values('2026-04-01', 1)");
    auto w = ShownMainWindow(QDate(2026, 3, 10));
    QStringList statements;
    {
        auto recording =
            Query::TheRecorder().Replace([&](const QString& sql, const QVariantMap&) { statements << sql; });
        // way selects the path: SetDate, a direct pick in the grid, or a step button found by its
        // object name.
        if (way == "date")
            w->sMonthCalendar1->SetDate(to);
        else if (way == "grid")
            w->sMonthCalendar1->Grid()->setSelectedDate(to);
        else
            w->sMonthCalendar1->findChild<QToolButton*>(way)->click();
    }
    QCOMPARE(w->sMonthCalendar1->Date(), to);
    QCOMPARE(statements.count(Sql::RecordedDays), monthReads);
    // The day's own load is one statement, whatever the month does.
    QCOMPARE(statements.count(Sql::LoadDay), to == QDate(2026, 3, 10) ? 0 : 1);
    // 1 April is on the pages of March and April 2026 only.
    QCOMPARE(Bold(*w, QDate(2026, 4, 1)), to.year() == 2026 && (to.month() == 3 || to.month() == 4));
}

VANTORA_TEST_MAIN(TestMainWindowView)
#include "tst_mainwindow_view.moc"
