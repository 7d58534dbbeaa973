// The main window's amount entry (key filter, entry limit, check) and saving a day.
#include "ledger/DayCalendar.h"
#include "ledger/EntryGrid.h"
#include "ledger/Un_FrmMain.h"
#include "store/Catalogue.h"
#include "store/Statements.h"
#include "store/Un_function.h"
#include "support/Fixture.h"
#include "support/Windows.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

namespace {

// Fixed day that every shown window in this file opens on and saves under, so a saved row's date
// can be compared with DateText(kDay) whatever today is.
const QDate kDay(2026, 3, 14);

// Finds a descendant QLineEdit by object name; it returns null when no edit has that name, so
// callers that dereference the result rely on the name existing.
QLineEdit* Edit(TFrmMain& w, const char* name) {
    return w.findChild<QLineEdit*>(QString::fromLatin1(name));
}

// Counts tbl_record rows through the fixture rather than the window, so a test can tell whether a
// save wrote a row or whether a refused save left the table as it was.
int RowCount(LedgerFixture& fixture) {
    return fixture.Scalar("select count(*) from tbl_record").toInt();
}

// Builds the exact text of the amount check's box: the category label followed by a fixed
// sentence. Tests compare whole strings, so a changed label or suffix fails them.
QString CheckMessage(const char* label) {
    return QString::fromUtf8(label) + QStringLiteral("消费金额输入非法,请检查重新输入！");
}

} // namespace

// Qt Test class: each private slot is a test, and a slot named X_data supplies the rows that X
// runs once each through QFETCH.
class TestMainWindowSave : public QObject {
    Q_OBJECT
private slots:
    void keyFilter_data();
    void keyFilter();
    void typingThroughTheFilter();
    void clipboardKeysDoNothing();
    void entryLimit();
    void check_data();
    void check();
    void checkFollowsCatalogueOrder();
    void insertThenUpdate();
    void amountsStoredAsNumbers_data();
    void amountsStoredAsNumbers();
    void reloadRoundsThenResaves();
    void diaryTrimmedRemarkKept();
    void otherAmountNotANumber();
    void amountOrTotalBeyondLimit_data();
    void amountOrTotalBeyondLimit();
    void failedWriteKeepsTypedDay_data();
    void failedWriteKeepsTypedDay();
};

// Each row pairs a character code with whether the filter keeps it. 8 and 13 are backspace and
// carriage return; 3, 22 and 24 are the control characters that Ctrl+C, Ctrl+V and Ctrl+X produce;
// '/' and ':' sit just either side of the digits, so they test the digit range's bounds.
void TestMainWindowSave::keyFilter_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("passes");
    QTest::newRow("backspace") << 8 << true;
    QTest::newRow("enter") << 13 << true;
    QTest::newRow("minus") << int('-') << true;
    QTest::newRow("point") << int('.') << true;
    QTest::newRow("0") << int('0') << true;
    QTest::newRow("9") << int('9') << true;
    QTest::newRow("plus") << int('+') << false;
    QTest::newRow("blank") << 32 << false;
    QTest::newRow("comma") << int(',') << false;
    QTest::newRow("letter E") << int('E') << false;
    QTest::newRow("letter e") << int('e') << false;
    QTest::newRow("slash before 0") << int('/') << false;
    QTest::newRow("colon after 9") << int(':') << false;
    QTest::newRow("Ctrl+C") << 3 << false;
    QTest::newRow("Ctrl+V") << 22 << false;
    QTest::newRow("Ctrl+X") << 24 << false;
    QTest::newRow("tab character") << 9 << false;
    QTest::newRow("byte 128") << 128 << false;
    QTest::newRow("Chinese") << int(u'元') << false;
    QTest::newRow("full-width digit") << int(u'１') << false;
}

// Calls the key handler directly, passing the key by reference. A refused key must come back as
// QChar(0) and an accepted one unchanged; no window needs to be shown for this.
void TestMainWindowSave::keyFilter() {
    QFETCH(int, code);
    QFETCH(bool, passes);
    LedgerFixture fixture;
    TFrmMain w;
    // char16_t keeps codes above 127, such as 128 and the CJK characters, as one UTF-16 unit.
    QChar key{char16_t(code)};
    w.s1_fuzhuangKeyPress(w.AmountEdit(3), key);
    QCOMPARE(key, passes ? QChar(char16_t(code)) : QChar(0));
}

void TestMainWindowSave::typingThroughTheFilter() {
    LedgerFixture fixture;
    auto w = ShownMainWindow(kDay);
    // Every amount edit shares the filter; the remark has none.
    for (QLineEdit* edit : {w->AmountEdit(0), w->AmountEdit(20), w->s_qita}) {
        edit->clear();
        // Of "1a2 .+E-,3", only the digits, the point and the minus survive, which gives "12.-3".
        // The letter, blank, '+', 'E' and comma are dropped.
        QTest::keyClicks(edit, "1a2 .+E-,3");
        QCOMPARE(edit->text(), QStringLiteral("12.-3"));
        // Keys that type no character still work.
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("2.-"));
    }
    w->s_beizhu->clear();
    // The same kind of mixed input that the amount edits reject must arrive whole in the remark.
    QTest::keyClicks(w->s_beizhu, "a 1,E");
    QCOMPARE(w->s_beizhu->text(), QStringLiteral("a 1,E"));
}

void TestMainWindowSave::clipboardKeysDoNothing() {
    LedgerFixture fixture;
    auto w = ShownMainWindow(kDay);
    QLineEdit* edit = w->AmountEdit(0);
    // The clipboard is seeded with "77". A paste that got through would change the edit's text,
    // and a copy that got through would overwrite the clipboard.
    QApplication::clipboard()->setText("77");
    edit->setText("12");
    edit->selectAll();
    // With "12" selected, Ctrl+V would replace it with "77" and Ctrl+X would empty it. The text
    // staying "12" shows that neither key reached the edit.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("77"));
    // Pasting by other means than a typed character is not filtered, only cut to the limit.
    QApplication::clipboard()->setText("12abc 45678");
    edit->clear();
    edit->paste();
    // "12abc 45678" has 11 characters; the 8-character limit keeps "12abc 45", letters and blank
    // included. Such text is then left for the save check to refuse (see the "pasted letters"
    // row).
    QCOMPARE(edit->text(), QStringLiteral("12abc 45"));
}

void TestMainWindowSave::entryLimit() {
    LedgerFixture fixture;
    auto w = ShownMainWindow(kDay);
    QLineEdit* edit = w->AmountEdit(1);
    edit->clear();
    // Ten digits typed into an edit limited to 8 characters leave the first eight.
    QTest::keyClicks(edit, "1234567890");
    QCOMPARE(edit->text(), QStringLiteral("12345678"));
    // A longer text written by the program is kept whole; typing cannot make it longer.
    SetAmountText(edit, "12345678.0");
    QCOMPARE(edit->text(), QStringLiteral("12345678.0"));
    // With the caret at the end of the 10-character text, a typed '5' is refused because the text
    // is already past 8 characters.
    edit->end(false);
    QTest::keyClicks(edit, "5");
    QCOMPARE(edit->text(), QStringLiteral("12345678.0"));
    // Two backspaces take "12345678.0" down to "12345678", exactly the limit, so the '5' typed
    // next is still refused.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "5");
    QCOMPARE(edit->text(), QStringLiteral("12345678"));
    // The next day shown puts the limit back to 8.
    w->sMonthCalendar1->StepMonths(1);
    // After the day change, ten typed digits are again cut to eight.
    edit->clear();
    QTest::keyClicks(edit, "1234567890");
    QCOMPARE(edit->text(), QStringLiteral("12345678"));
}

// Columns: the amount edit's object name, the text written into it, and the box text expected
// after Save.
void TestMainWindowSave::check_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // empty: the check passes
    // Refused rows cover empty text, misplaced or doubled minus signs, two points, nine nines, and
    // pasted letters, comma or tab. The accepted rows still read as numbers, such as "+5", "5.",
    // "." and text with blanks around it.
    QTest::newRow("empty amount") << "s1_shipin"
                                  << "" << CheckMessage("饰品");
    QTest::newRow("two points") << "s2_shucai"
                                << "1.2.3" << CheckMessage("蔬菜");
    QTest::newRow("trailing minus") << "s3_dianqi"
                                    << "5-" << CheckMessage("电器");
    QTest::newRow("inner minus") << "s4_gongfen"
                                 << "1-2" << CheckMessage("公份");
    QTest::newRow("double minus") << "s5_qunuan"
                                  << "--1" << CheckMessage("取暖");
    QTest::newRow("lone minus") << "s6_youji"
                                << "-" << CheckMessage("邮寄");
    // 999999999 is refused while 999999998 and twelve nines pass, so this one value is refused on
    // its own and not by size. The longer "999999999.0", as the window shows a stored value, is
    // refused too.
    QTest::newRow("nine nines") << "s7_baojian"
                                << "999999999" << CheckMessage("保健");
    QTest::newRow("nine nines as shown") << "s1_fuzhuang"
                                         << "999999999.0" << CheckMessage("服装");
    QTest::newRow("pasted letters") << "s2_yanjiu"
                                    << "12abc" << CheckMessage("烟酒");
    QTest::newRow("pasted comma") << "s2_mimian"
                                  << "1,000" << CheckMessage("米面");
    QTest::newRow("tab before") << "s1_xiemao"
                                << "\t5" << CheckMessage("鞋帽");
    QTest::newRow("negative") << "s1_fuzhuang"
                              << "-12.5"
                              << "";
    QTest::newRow("pasted plus") << "s1_fuzhuang"
                                 << "+5"
                                 << "";
    QTest::newRow("trailing point") << "s1_fuzhuang"
                                    << "5."
                                    << "";
    QTest::newRow("leading point") << "s1_fuzhuang"
                                   << ".5"
                                   << "";
    QTest::newRow("lone point") << "s1_fuzhuang"
                                << "."
                                << "";
    QTest::newRow("blanks around") << "s1_fuzhuang"
                                   << " 12 "
                                   << "";
    QTest::newRow("just below nine nines") << "s1_fuzhuang"
                                           << "999999998"
                                           << "";
    // An empty s_qita does not stop the save; amountsStoredAsNumbers shows it stored as 0.
    QTest::newRow("other-amount never checked") << "s_qita"
                                                << ""
                                                << "";
    // Beyond 1e12 an amount is refused like any other invalid text: two pasted 1.5e308 made the range's sums
    // infinite.
    QTest::newRow("1.5e308 pasted") << "s3_jiaju"
                                    << "1.5e308" << CheckMessage("家居");
    QTest::newRow("1e13") << "s4_chefei"
                          << "1e13" << CheckMessage("车费");
    QTest::newRow("-1e13") << "s4_chefei"
                           << "-1e13" << CheckMessage("车费");
    QTest::newRow("just beyond 1e12") << "s5_wuye"
                                      << "1000000000000.01" << CheckMessage("物业");
    // 1E400 overflows a double and gets the same category message as the other out-of-range rows.
    QTest::newRow("beyond a double") << "s2_shuiguo"
                                     << "1E400" << CheckMessage("水果");
    // The bound is inclusive: exactly 1e12, twelve nines and minus twelve nines pass, while
    // 1000000000000.01 is refused.
    QTest::newRow("1e12 itself") << "s1_fuzhuang"
                                 << "1e12"
                                 << "";
    QTest::newRow("twelve nines") << "s1_fuzhuang"
                                  << "999999999999"
                                  << "";
    QTest::newRow("minus twelve nines") << "s1_fuzhuang"
                                        << "-999999999999"
                                        << "";
    QTest::newRow("other-amount at 1e12") << "s_qita"
                                          << "1e12"
                                          << "";
}

void TestMainWindowSave::check() {
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, message);
    LedgerFixture fixture;
    auto w = ShownMainWindow(kDay);
    // The row's name must match an existing QLineEdit, because the lookup returns null otherwise.
    QLineEdit* target = w->findChild<QLineEdit*>(edit);
    // Written as the program writes (a stored 999999999 comes back longer than the entry limit).
    SetAmountText(target, text);
    // Focus is moved to the diary first, so the later focus check shows that the check itself
    // returns focus to the offending edit.
    w->s_note->setFocus();
    w->btnsave->click();
    // An empty message means the save must go through: one row written and only the success box
    // shown.
    if (message.isEmpty()) {
        QCOMPARE(RowCount(fixture), 1);
        QCOMPARE(Boxes().Texts(), QStringList{QStringLiteral("记录保存成功!")});
        return;
    }
    // A refusal shows exactly one box, carrying the category's message; the edit gets focus back,
    // keeps its text, and no row is written.
    QCOMPARE(Boxes().Texts(), QStringList{message});
    QCOMPARE(Boxes().History().front().caption, QStringLiteral("系统提示"));
    QCOMPARE(Boxes().History().front().icon, BoxIcon::Information);
    QCOMPARE(w->focusWidget(), static_cast<QWidget*>(target));
    QCOMPARE(target->text(), text);
    QCOMPARE(RowCount(fixture), 0);
}

void TestMainWindowSave::checkFollowsCatalogueOrder() {
    LedgerFixture fixture;
    auto w = ShownMainWindow(kDay);
    // 饰品 is third in the catalogue but late in the tab order; 蔬菜 is fourth.
    Edit(*w, "s2_shucai")->setText("x");
    Edit(*w, "s1_shipin")->setText("");
    Edit(*w, "s7_baojian")->setText("");
    w->btnsave->click();
    QCOMPARE(Boxes().Texts(), QStringList{CheckMessage("饰品")});
    // With 饰品 fixed, the failure moves to 蔬菜 although 保健 is still empty, so 蔬菜 is checked before
    // 保健.
    Edit(*w, "s1_shipin")->setText("1");
    // Clears the recorded boxes so that Texts() holds only the second save's message.
    Boxes().Clear();
    w->btnsave->click();
    QCOMPARE(Boxes().Texts(), QStringList{CheckMessage("蔬菜")});
}

void TestMainWindowSave::insertThenUpdate() {
    LedgerFixture fixture;
    auto w = ShownMainWindow(kDay);
    QList<QPair<QString, QVariantMap>> statements;
    {
        // Every statement's SQL and bound values are captured while the block-local recording
        // object exists, which covers just the two clicks.
        auto recording = Query::TheRecorder().Replace([&](const QString& sql, const QVariantMap& bound) {
            statements.append({sql, bound});
        });
        // The first click finds no row for the day and inserts; the second finds the row just
        // written and updates. Each has its own success text.
        w->btnsave->click();
        w->btnsave->click();
    }

    QCOMPARE(Boxes().Texts(), (QStringList{QStringLiteral("记录保存成功!"), QStringLiteral("保存数据成功！")}));
    for (const ShownBox& box : Boxes().History()) {
        QCOMPARE(box.icon, BoxIcon::Information);
        QCOMPARE(box.caption, QStringLiteral("系统提示"));
    }
    // Look-up, insert, reload, the month's marks; look-up, update, reload, the month's marks.
    QCOMPARE(statements.size(), 8);
    QCOMPARE(statements[0].first, Sql::LookUpDay);
    QCOMPARE(statements[1].first, Sql::InsertDay());
    QCOMPARE(statements[2].first, Sql::LoadDay);
    QCOMPARE(statements[3].first, Sql::RecordedDays);
    QCOMPARE(statements[4].first, Sql::LookUpDay);
    QCOMPARE(statements[5].first, Sql::UpdateDay());
    QCOMPARE(statements[6].first, Sql::LoadDay);
    QCOMPARE(statements[7].first, Sql::RecordedDays);
    // Parameter names differ between the two statements: the insert binds pqita and the update
    // binds prqita. Each name is therefore checked on its own statement.
    const QVariantMap& insert = statements[1].second;
    QCOMPARE(insert.value("pdate").toString(), DateText(kDay));
    QCOMPARE(insert.value("pheji").toDouble(), 0.0);
    QVERIFY(insert.contains("pqita"));
    QVERIFY(statements[5].second.contains("prqita"));

    // A fresh day saved untouched: every amount 0, empty texts, total 0.00.
    QCOMPARE(RowCount(fixture), 1);
    QCOMPARE(fixture.Scalar("select Redate from tbl_record").toString(), DateText(kDay));
    QCOMPARE(fixture.Scalar("select R_heji from tbl_record").toDouble(), 0.0);
    // "|" results only when both columns hold empty strings, because concatenating a NULL in
    // SQLite yields NULL for the whole expression.
    QCOMPARE(fixture.Scalar("select Renote || '|' || R_beizhu from tbl_record").toString(), QStringLiteral("|"));
    // Each category column must read "real0.0": a REAL zero, not the text "0.0", an integer 0 or
    // NULL.
    for (const ExpenseCategory& c : Categories())
        QCOMPARE(fixture.Scalar(QStringLiteral("select typeof(%1) || %1 from tbl_record").arg(c.Column())).toString(),
                 QStringLiteral("real0.0"));
}

void TestMainWindowSave::amountsStoredAsNumbers_data() {
    QTest::addColumn<QStringList>("texts"); // s1_fuzhuang, s2_shucai, s3_jiaju, s_qita
    QTest::addColumn<QList<double>>("stored");
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("shownTotal");
    // Worked totals: 12.5+0.1+0.2=12.8. "." and "-." read as 0, so 0+12+5+0=17.
    // 1000+5+0+0.2=1005.2. 999999999999+1e12-1e12-1=999999999998, where each term and the total
    // stay within the 1e12 bound.
    QTest::newRow("12.5 + 0.1 + 0.2") << QStringList{"12.5", "0.1", "0.2", "0"} << QList<double>{12.5, 0.1, 0.2, 0}
                                      << 12.8 << "12.8";
    QTest::newRow("negative lowers the total")
        << QStringList{"-20", "5", "0", "0"} << QList<double>{-20, 5, 0, 0} << -15.0 << "-15.0";
    QTest::newRow("unusual texts read as numbers")
        << QStringList{".", " 12 ", "5.", "-."} << QList<double>{0, 12, 5, 0} << 17.0 << "17.0";
    QTest::newRow("empty other-amount is 0")
        << QStringList{"1", "0", "0", ""} << QList<double>{1, 0, 0, 0} << 1.0 << "1.0";
    QTest::newRow("pasted exponent") << QStringList{"1E3", "+5", "0", "2e-1"} << QList<double>{1000, 5, 0, 0.2}
                                     << 1005.2 << "1005.2";
    QTest::newRow("at the limit") << QStringList{"999999999999", "1e12", "-1e12", "-1"}
                                  << QList<double>{999999999999, 1e12, -1e12, -1} << 999999999998.0 << "999999999998.0";
}

void TestMainWindowSave::amountsStoredAsNumbers() {
    QFETCH(QStringList, texts);
    QFETCH(QList<double>, stored);
    QFETCH(double, total);
    QFETCH(QString, shownTotal);
    LedgerFixture fixture;
    auto w = ShownMainWindow(kDay);
    // The names and columns line up pairwise, including s_qita with R_qita.
    const char* names[] = {"s1_fuzhuang", "s2_shucai", "s3_jiaju", "s_qita"};
    const char* columns[] = {"R1_fuzhuang", "R2_shucai", "R3_jiaju", "R_qita"};
    for (int i = 0; i < 4; ++i)
        SetAmountText(Edit(*w, names[i]), texts[i]); // as the program writes: past the entry limit if need be
    w->btnsave->click();
    QCOMPARE(Boxes().Texts(), QStringList{QStringLiteral("记录保存成功!")});
    for (int i = 0; i < 4; ++i) {
        const QString sql = QStringLiteral("select typeof(%1), %1 from tbl_record").arg(columns[i]);
        // Only the first selected column, the storage type, is compared here; the value is read by
        // the next query.
        QCOMPARE(fixture.Scalar(sql).toString(), QStringLiteral("real"));
        QCOMPARE(fixture.Scalar(QStringLiteral("select %1 from tbl_record").arg(columns[i])).toDouble(), stored[i]);
    }
    // The total is the sum of the texts on screen, stored with two decimals.
    QCOMPARE(fixture.Scalar("select R_heji from tbl_record").toDouble(), total);
    // The stored total, printed with two decimals, must equal QString::number(total, 'f', 2); for
    // example 1005.2 gives "1005.20".
    QCOMPARE(fixture.Scalar("select printf('%.2f', R_heji) from tbl_record").toString(),
             QString::number(total, 'f', 2));
    // The total label is the fullwidth yen sign followed by the total with one decimal, e.g.
    // "12.8" or "-15.0".
    QCOMPARE(w->sHeji->text(), QStringLiteral("\uFFE5") + shownTotal);
    // After saving, the window reloads the day, so s_qita shows its stored value with one decimal:
    // "" becomes "0.0" and "2e-1" becomes "0.2".
    QCOMPARE(w->s_qita->text(), QString::number(stored[3], 'f', 1));
}

void TestMainWindowSave::reloadRoundsThenResaves() {
    LedgerFixture fixture;
    auto w = ShownMainWindow(kDay);
    // 3.25 is stored exactly, but the reload shows it rounded to "3.3". The second save then
    // stores 3.3 from the screen, so a save, reload and save cycle changes the value.
    w->AmountEdit(0)->setText("3.25");
    // Text placed in the total label is not used: the stored total is 3.25, the sum of the
    // amounts.
    w->sHeji->setText("ignored");
    w->btnsave->click();
    QCOMPARE(fixture.Scalar("select R1_fuzhuang from tbl_record").toDouble(), 3.25);
    QCOMPARE(fixture.Scalar("select R_heji from tbl_record").toDouble(), 3.25);
    QCOMPARE(w->AmountEdit(0)->text(), QStringLiteral("3.3"));
    QCOMPARE(w->sHeji->text(), QStringLiteral("\uFFE5") + "3.3");
    w->btnsave->click();
    QCOMPARE(fixture.Scalar("select R1_fuzhuang from tbl_record").toDouble(), 3.3);
    QCOMPARE(fixture.Scalar("select R_heji from tbl_record").toDouble(), 3.3);
    // The second save is an update: still one row, and the update's success text.
    QCOMPARE(Boxes().Texts(), (QStringList{QStringLiteral("记录保存成功!"), QStringLiteral("保存数据成功！")}));
    QCOMPARE(RowCount(fixture), 1);
}

void TestMainWindowSave::diaryTrimmedRemarkKept() {
    LedgerFixture fixture;
    auto w = ShownMainWindow(kDay);
    // The diary loses its leading and trailing blank lines and the blanks at its ends, but keeps
    // the empty line inside. "\n\n  第一行\n\n第二行 \t\n\n" is stored as "第一行\n\n第二行", while the remark
    // keeps its blanks both in the store and on screen.
    w->s_note->setPlainText("\n\n  第一行\n\n第二行 \t\n\n");
    w->s_beizhu->setText("  备注  ");
    w->btnsave->click();
    QCOMPARE(fixture.Scalar("select Renote from tbl_record").toString(), QStringLiteral("第一行\n\n第二行"));
    QCOMPARE(fixture.Scalar("select R_beizhu from tbl_record").toString(), QStringLiteral("  备注  "));
    QCOMPARE(w->s_beizhu->text(), QStringLiteral("  备注  "));
}

void TestMainWindowSave::otherAmountNotANumber() {
    LedgerFixture fixture;
    auto w = ShownMainWindow(kDay);
    w->AmountEdit(0)->setText("8");
    // s_qita is outside the amount check, so "1.2.3" reaches number conversion and fails there.
    // The box is an Error box with a conversion message rather than a category message; no row is
    // written and both edits keep their text.
    w->s_qita->setText("1.2.3");
    w->btnsave->click();
    QCOMPARE(Boxes().History().size(), 1);
    QCOMPARE(Boxes().History().front().icon, BoxIcon::Error);
    QCOMPARE(Boxes().History().front().text, QStringLiteral("'1.2.3' is not a valid floating point value."));
    QCOMPARE(RowCount(fixture), 0);
    QCOMPARE(w->s_qita->text(), QStringLiteral("1.2.3"));
    QCOMPARE(w->AmountEdit(0)->text(), QStringLiteral("8"));
}

// What the check does not examine: the other-amount, and the day's total. Both are refused before anything is
// written, in the standard error box.
void TestMainWindowSave::amountOrTotalBeyondLimit_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("stored"); // the day has a row already
    QTest::addColumn<QString>("message");
    // A sentence that ends in "。" gets no further point from the error box.
    const QString otherTooBig = QStringLiteral("其他金额“%1”超出了可保存的范围，本日未保存。");
    const QString totalTooBig = QStringLiteral("本日合计超出了可保存的范围，本日未保存。");
    // -1E999 overflows a double; the message quotes the text exactly as typed.
    QTest::newRow("other-amount beyond a double, stored day") << "s_qita"
                                                              << "-1E999"
                                                              << "0" << true << otherTooBig.arg("-1E999");
    QTest::newRow("other-amount 1.5e308, new day") << "s_qita"
                                                   << "1.5e308"
                                                   << "0" << false << otherTooBig.arg("1.5e308");
    QTest::newRow("other-amount 1e13, stored day") << "s_qita"
                                                   << "1e13"
                                                   << "0" << true << otherTooBig.arg("1e13");
    // 1e12 alone passes the check, but 0.01 in s_qita brings the total to 1000000000000.01, which
    // is past the bound.
    QTest::newRow("total beyond 1e12, new day") << "s1_fuzhuang"
                                                << "1e12"
                                                << "0.01" << false << totalTooBig;
    // -1e12 plus -1e12 is -2e12, below the bound, even though each amount alone is at it.
    QTest::newRow("total below -1e12, stored day") << "s1_fuzhuang"
                                                   << "-1e12"
                                                   << "-1e12" << true << totalTooBig;
}

void TestMainWindowSave::amountOrTotalBeyondLimit() {
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, other);
    QFETCH(bool, stored);
    QFETCH(QString, message);
    LedgerFixture fixture;
    // A stored day with total 4 shows that a refused save leaves the existing row untouched, not
    // only that no new row appears.
    if (stored)
        fixture.Exec("insert into tbl_record(Redate, R1_fuzhuang, R_heji) values(?, 4, 4)", {DateText(kDay)});
    auto w = ShownMainWindow(kDay);
    w->findChild<QLineEdit*>(edit)->setText(text);
    // When the row targets s_qita, the first amount is set to 9 so the day also has a valid
    // amount. Otherwise s_qita takes the row's second value, which pushes the total over the
    // bound.
    if (edit != QStringLiteral("s_qita"))
        w->s_qita->setText(other);
    else
        w->AmountEdit(0)->setText("9");
    w->btnsave->click();
    // A clear error, nothing written, the typed values kept.
    QCOMPARE(Boxes().History().size(), 1);
    QCOMPARE(Boxes().History().front().icon, BoxIcon::Error);
    QCOMPARE(Boxes().History().front().text, message);
    QCOMPARE(RowCount(fixture), stored ? 1 : 0);
    if (stored)
        QCOMPARE(fixture.Scalar("select R_heji from tbl_record").toDouble(), 4.0);
    QCOMPARE(w->findChild<QLineEdit*>(edit)->text(), text);
}

void TestMainWindowSave::failedWriteKeepsTypedDay_data() {
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    // Insert and update failures have different texts and icons: Information for a refused insert,
    // Error for a refused update.
    QTest::newRow("insert refused") << false << QStringLiteral("保存失败！") << int(BoxIcon::Information);
    QTest::newRow("update refused") << true << QStringLiteral("保存数据失败！") << int(BoxIcon::Error);
}

void TestMainWindowSave::failedWriteKeepsTypedDay() {
    QFETCH(bool, stored);
    QFETCH(QString, message);
    QFETCH(int, icon);
    LedgerFixture fixture;
    if (stored)
        fixture.Exec("insert into tbl_record(Redate, R1_fuzhuang, R_heji) values(?, 4, 4)", {DateText(kDay)});
    // Triggers that abort every insert and update on tbl_record make the write itself fail after
    // the amounts have passed all checks.
    fixture.Exec("create trigger refuse_insert before insert on tbl_record begin select raise(abort, 'refused'); end");
    fixture.Exec("create trigger refuse_update before update on tbl_record begin select raise(abort, 'refused'); end");
    auto w = ShownMainWindow(kDay);
    w->AmountEdit(0)->setText("12.5");
    w->s_qita->setText("3");
    w->s_beizhu->setText("typed remark");
    w->s_note->setPlainText("typed diary");
    w->btnsave->click();
    QCOMPARE(Boxes().Texts(), QStringList{message});
    QCOMPARE(int(Boxes().History().front().icon), icon);
    QCOMPARE(Boxes().History().front().caption, QStringLiteral("系统提示"));
    // Nothing written, and the typed day is still there to be saved again.
    QCOMPARE(RowCount(fixture), stored ? 1 : 0);
    if (stored)
        QCOMPARE(fixture.Scalar("select R1_fuzhuang from tbl_record").toDouble(), 4.0);
    QCOMPARE(w->AmountEdit(0)->text(), QStringLiteral("12.5"));
    QCOMPARE(w->s_qita->text(), QStringLiteral("3"));
    QCOMPARE(w->s_beizhu->text(), QStringLiteral("typed remark"));
    QCOMPARE(w->s_note->toPlainText(), QStringLiteral("typed diary"));
    // Once the store takes writes again, the same typed day saves.
    fixture.Exec("drop trigger refuse_insert");
    fixture.Exec("drop trigger refuse_update");
    Boxes().Clear();
    w->btnsave->click();
    QCOMPARE(Boxes().Texts(), QStringList{stored ? QStringLiteral("保存数据成功！") : QStringLiteral("记录保存成功!")});
    // 12.5+3=15.5 is saved once the triggers are dropped, whether as a new row or as an update
    // replacing the row that held 4.
    QCOMPARE(fixture.Scalar("select R_heji from tbl_record").toDouble(), 15.5);
}

VANTORA_TEST_MAIN(TestMainWindowSave)
#include "tst_mainwindow_save.moc"
