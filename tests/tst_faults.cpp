// Faults the program must survive: a save killed half-way, a full disk, and texts that look like anything.
#include "ledger/DayCalendar.h"
#include "ledger/Un_FrmMain.h"
#include "store/Query.h"
#include "store/Statements.h"
#include "store/UDM.h"
#include "store/Un_function.h"
#include "support/Fixture.h"
#include "support/ScriptedRun.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <cstdio>

namespace {

// Both sides of the kill test count days from this date. The child saves day kFirstDay + i, and
// the parent gets i back with daysTo. For example, 2020-01-05 gives i = 4, so the expected amount
// is 4 and the note is 第4天的日记.
const QDate kFirstDay(2020, 1, 1);

// The child side of the kill test: saves one new day after another through the main window, saying which day it
// is about to save; the outcome box (echoed by the scripted seam) says whether it was reported saved.
int RunSavingChild(const QString& dir) {
    // The directory passed by the parent is set before the data module is created. Saves from this
    // child therefore land in the fixture's ledger, which the parent reads afterwards.
    SetAppDir(dir);
    FrmDM = new TFrmDM();
    FrmDM->DataModuleCreate();
    TFrmMain window;
    // This loop has no exit. The child ends only when the parent kills it. The amount i % 1000
    // stays within 0..999 however long the child runs.
    for (int i = 0;; ++i) {
        const QDate day = kFirstDay.addDays(i);
        window.sMonthCalendar1->SetDate(day);
        window.AmountEdit(0)->setText(QString::number(i % 1000));
        window.s_note->setPlainText(QStringLiteral("第%1天的日记").arg(i));
        // The DAY line is flushed before the click, because stdout is a pipe here. An outcome line
        // printed during the save can then always be matched to the day announced just before it,
        // even if the process dies mid-save.
        std::printf("DAY\t%s\n", qPrintable(DateText(day)));
        std::fflush(stdout);
        window.btnsave->click();
    }
}

} // namespace

// QtTest runs each private slot as a test. Each _data slot supplies the rows for the slot of the
// same name.
class TestFaults : public QObject {
    Q_OBJECT
private slots:
    void killedSaveNeverCorruptsOrLosesAReportedSave();
    void fullDiskFailsTheSaveAndKeepsEverything();
    void textsRoundTripExactly_data();
    void textsRoundTripExactly();
    void pastedRemarkIsCutAt255();
    void lengthLimitsNeverSplitACharacter_data();
    void lengthLimitsNeverSplitACharacter();
    void foreignTextAmountsShownAndNeverSavedOver();
};

// Runs 25 rounds against one fixture. Each round starts this same binary with VANTORA_FAULT_CHILD
// set, so main runs RunSavingChild. After the first output it lets the child save for 20 to 399
// ms, then kills it. It then checks every save the child reported, and the file's integrity. Every
// child starts again at kFirstDay, so later rounds revisit days saved earlier with the same
// values.
void TestFaults::killedSaveNeverCorruptsOrLosesAReportedSave() {
    LedgerFixture fixture(false);
    int reportedSaves = 0;
    for (int round = 0; round < 25; ++round) {
        QProcess child;
        QProcessEnvironment env = ScriptedRunEnvironment(QString());
        env.insert(QStringLiteral("VANTORA_FAULT_CHILD"), fixture.Dir());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        // Waits for the child's first DAY line, so the random wait starts only once the save loop
        // is running.
        QVERIFY(child.waitForReadyRead(10000));
        QTest::qWait(QRandomGenerator::global()->bounded(20, 400));
        child.kill(); // SIGKILL: no chance to finish the statement
        QVERIFY(child.waitForFinished());

        // Every day whose save was reported must be there with what was typed.
        const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n');
        // Holds the last announced day. Each outcome line is credited to it. Both success texts
        // count: in this file the first is shown for a new day and the second for a day already in
        // the ledger, and later rounds meet both.
        QString day;
        for (const QString& line : lines) {
            if (line.startsWith(QStringLiteral("DAY\t")))
                day = line.mid(4);
            else if (line.endsWith(QStringLiteral("\t记录保存成功!")) ||
                     line.endsWith(QStringLiteral("\t保存数据成功！"))) {
                // The typed values are rebuilt from the day. For example, 2020-01-05 gives i = 4,
                // so the test expects amount 4.0 and note 第4天的日记. A day 1000 days after kFirstDay
                // expects amount 0.
                const int i = static_cast<int>(kFirstDay.daysTo(DateParam(day)));
                QCOMPARE(fixture.Scalar(QStringLiteral("select R1_fuzhuang from tbl_record where Redate = ?"), {day})
                             .toDouble(),
                         double(i % 1000));
                QCOMPARE(
                    fixture.Scalar(QStringLiteral("select Renote from tbl_record where Redate = ?"), {day}).toString(),
                    QStringLiteral("第%1天的日记").arg(i));
                ++reportedSaves;
            } else if (line.startsWith(QStringLiteral("BOX"))) {
                QFAIL(qPrintable(QStringLiteral("unexpected box: ") + line));
            }
        }
        // The ledger must still pass SQLite's integrity check after every kill, not only at the
        // end.
        QCOMPARE(fixture.Scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    }
    // Across all rounds this needs more than one reported save per round on average. Rounds killed
    // before any save therefore cannot let the test pass without checking anything.
    QVERIFY(reportedSaves > 25);
}

// Needs a 1 MiB tmpfs, which usually takes root; otherwise the test is skipped. It copies the
// fixture's ledger there, saves one day, fills the filesystem, then tries an update and an insert.
// Each must show its own box, keep the typed values on screen and leave the ledger byte for byte
// as it was.
void TestFaults::fullDiskFailsTheSaveAndKeepsEverything() {
    QTemporaryDir mountPoint;
    QProcess mount;
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=1m"), QStringLiteral("tmpfs"), mountPoint.path()});
    if (!mount.waitForFinished() || mount.exitCode() != 0)
        QSKIP("cannot mount a small filesystem here (needs root)");
    // The destructor unmounts on every way out of the function, including a failed QVERIFY. It is
    // declared after mountPoint, so it runs before the temporary directory is removed. The lazy
    // flag detaches the mount even while files on it are still open.
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), path}); }
    } unmount{mountPoint.path()};

    LedgerFixture fixture(false);
    const QString ledger = mountPoint.path() + QStringLiteral("/vantora.dll");
    QVERIFY(QFile::copy(fixture.DbPath(), ledger));
    SetAppDir(mountPoint.path());
    // Called after SetAppDir, so the app works on the copy. The final check reads that copy and
    // finds the 12.5 saved here.
    FrmDM->DataModuleCreate();
    {
        TFrmMain window;
        window.show();
        // One saved day first, so both the insert and the update meet the full disk.
        window.sMonthCalendar1->SetDate(QDate(2021, 3, 1));
        window.AmountEdit(0)->setText(QStringLiteral("12.5"));
        window.btnsave->click();
        QCOMPARE(Boxes().History().last().text, QStringLiteral("记录保存成功!"));

        // Fill the disk.
        QFile filler(mountPoint.path() + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        // Writes 4096-byte blocks until a write comes up short or a flush fails. Flushing each
        // block makes the failure show at once instead of waiting in QFile's buffer.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        QFile ledgerFile(ledger);
        QVERIFY(ledgerFile.open(QIODevice::ReadOnly));
        // A snapshot taken once the disk is full. After both failed saves the file must match it
        // exactly.
        const QByteArray before = ledgerFile.readAll();
        ledgerFile.close();

        // 300000 characters of diary, so the row cannot fit into space the ledger already has.
        const QString bigDiary = QString(300000, QChar(u'账'));
        struct Case {
            QDate day;
            QString message;
            BoxIcon icon;
        };
        // 2021-03-01 was saved above, so that case is an update; 2021-03-02 is new, so it is an
        // insert. Their messages and icons are expected to differ: an error icon for the update
        // and an information icon for the insert.
        for (const Case& c : {Case{QDate(2021, 3, 1), QStringLiteral("保存数据失败！"), BoxIcon::Error},
                              Case{QDate(2021, 3, 2), QStringLiteral("保存失败！"), BoxIcon::Information}}) {
            window.sMonthCalendar1->SetDate(c.day);
            window.AmountEdit(1)->setText(QStringLiteral("7"));
            window.s_note->setPlainText(bigDiary);
            Boxes().Clear();
            window.btnsave->click();
            QCOMPARE(Boxes().History().size(), 1);
            QCOMPARE(Boxes().History().first().text, c.message);
            QCOMPARE(Boxes().History().first().icon, c.icon);
            // What was typed stays on screen.
            QCOMPARE(window.AmountEdit(1)->text(), QStringLiteral("7"));
            QCOMPARE(window.s_note->toPlainText(), bigDiary);
        }
        QVERIFY(ledgerFile.open(QIODevice::ReadOnly));
        QCOMPARE(ledgerFile.readAll(), before);
        ledgerFile.close();
        QFile::remove(filler.fileName());
    }
    // The window's scope has closed and the data module is deleted. The check below then reads the
    // file through its own connection only.
    delete FrmDM;
    FrmDM = nullptr;
    // A separately named connection leaves the default one alone. The query sits in an inner scope
    // and the handle is reset before removeDatabase, which expects no live handles to the
    // connection.
    QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fullcheck"));
    check.setDatabaseName(ledger);
    QVERIFY(check.open());
    {
        QSqlQuery q(check);
        QVERIFY(q.exec(QStringLiteral("pragma integrity_check")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
        QVERIFY(q.exec(QStringLiteral("select count(*), sum(R1_fuzhuang), sum(R1_xiemao) from tbl_record")) &&
                q.next());
        // One row summing to 12.5 means only the save made before the disk filled is in the
        // ledger.
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toDouble(), 12.5);
        QCOMPARE(q.value(2).toDouble(), 0.0);
    }
    check.close();
    check = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fullcheck"));
}

// Each row is a remark and a diary that must come back unchanged. They include quotes, SQL
// fragments, parameter-like markers, control characters, surrogate pairs, blanks and sheer size.
void TestFaults::textsRoundTripExactly_data() {
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("diary");
    QTest::newRow("quotes") << R"(it's "quoted" `back`)"
                            << R"(He said: "don't"; she said 'ok'.)";
    QTest::newRow("SQL-looking") << "'); delete from tbl_record; --"
                                 << "x' or '1'='1\n; drop table tbl_login;";
    QTest::newRow("parameter markers") << ":pdate :p1 ? ?1 @a $b"
                                       << "values(:pnote, :pheji)";
    QTest::newRow("control characters inside") << QStringLiteral("a\x01\x02\tb") << QStringLiteral("a\x07\x1b[31m\nb");
    QTest::newRow("remark blanks kept") << "  spaces around  "
                                        << "diary";
    QTest::newRow("emoji and Chinese") << QStringLiteral("早餐🍜 ￥12") << QStringLiteral("今天😀很开心\n第二行👍");
    // The remark is exactly 255 units, the remark's limit as the next test shows. The diary is 1
    // << 20 = 1048576 characters followed by "end", so a cut anywhere near the end shows up.
    QTest::newRow("1 MB diary") << QString(255, QChar(u'备')) << QString(1 << 20, QChar(u'日')) + QStringLiteral("end");
    QTest::newRow("NUL-free empty") << ""
                                    << "";
}

// A count of 1 in tbl_login at the end shows that no SQL-looking text ran as a statement.
void TestFaults::textsRoundTripExactly() {
    QFETCH(QString, remark);
    QFETCH(QString, diary);
    LedgerFixture fixture;
    TFrmMain window;
    window.show();
    window.sMonthCalendar1->SetDate(QDate(2022, 7, 7));
    window.s_beizhu->setText(remark);
    window.s_note->setPlainText(diary);
    window.btnsave->click();
    QCOMPARE(Boxes().History().last().text, QStringLiteral("记录保存成功!"));
    // Moving to an unsaved day must empty the diary. Switching back then refills the edits from
    // the ledger, so the matches below are not leftover text.
    window.sMonthCalendar1->SetDate(QDate(2022, 7, 8));
    QCOMPARE(window.s_note->toPlainText(), QString());
    window.sMonthCalendar1->SetDate(QDate(2022, 7, 7));
    QCOMPARE(window.s_beizhu->text(), remark);
    QCOMPARE(window.s_note->toPlainText(), diary);
    QCOMPARE(fixture.Scalar(QStringLiteral("select Renote from tbl_record")).toString(), diary);
    QCOMPARE(fixture.Scalar(QStringLiteral("select count(*) from tbl_login")).toInt(), 1);
}

void TestFaults::pastedRemarkIsCutAt255() {
    LedgerFixture fixture;
    TFrmMain window;
    window.show();
    // The 255th unit would be the first half of the emoji: the cut falls before it, on a character boundary.
    const QString longText = QString(254, QChar(u'x')) + QStringLiteral("😀") + QString(100, QChar(u'y'));
    window.s_beizhu->clear();
    window.s_beizhu->insert(longText); // as a paste: the entry limit applies
    QCOMPARE(window.s_beizhu->text(), QString(254, QChar(u'x')));
    window.btnsave->click();
    QCOMPARE(Boxes().History().last().text, QStringLiteral("记录保存成功!"));
    // The stored remark equals the cut text. The edit's limit is therefore the only thing that
    // shortened it.
    QCOMPARE(fixture.Scalar(QStringLiteral("select R_beizhu from tbl_record")).toString(), QString(254, QChar(u'x')));
}

// Limits seen here: 255 units for the remark and 8 for an amount. The cursor sits in the middle of
// "before" when "pasted" is inserted.
void TestFaults::lengthLimitsNeverSplitACharacter_data() {
    QTest::addColumn<QString>("edit"); // object name in the main window
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pasted"); // pasted in the middle of what was there before
    QTest::addColumn<QString>("after");
    const QString grin = QStringLiteral("😀");
    const QString rare = QStringLiteral("𠀀"); // a Han character beyond the basic plane
    const QString x254(254, u'x');
    // 254 x's plus a 2-unit emoji make 256. The emoji would begin at unit 255, so all of it is
    // dropped.
    QTest::newRow("remark: the 255th unit would split") << "s_beizhu" << QString() << x254 + grin << x254;
    // 253 + 2 = 255 fits exactly, and the trailing y would be unit 256.
    QTest::newRow("remark: the pair fits whole")
        << "s_beizhu" << QString() << x254.mid(1) + grin + "y" << x254.mid(1) + grin;
    // The cursor is at 100 of 200 a's, leaving room for 55 units. All 54 b's fit, but the first
    // rare character needs units 55 and 56, so both rare characters are dropped. The result is 100
    // + 54 + 100 = 254.
    QTest::newRow("remark: pasted into the middle")
        << "s_beizhu" << QString(200, u'a') << QString(54, u'b') + rare + rare
        << QString(100, u'a') + QString(54, u'b') + QString(100, u'a');
    QTest::newRow("amount: the 8th unit would split") << "s1_fuzhuang" << QString() << "1234567" + grin << "1234567";
    // Five emoji are 10 units against a limit of 8, so four emoji (8 units) are kept.
    QTest::newRow("amount: pairs up to the limit")
        << "s1_fuzhuang" << QString() << grin.repeated(5) << grin.repeated(4);
}

void TestFaults::lengthLimitsNeverSplitACharacter() {
    QFETCH(QString, edit);
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    LedgerFixture fixture;
    TFrmMain window;
    window.show();
    auto* target = window.findChild<QLineEdit*>(edit);
    QVERIFY(target);
    target->clear();
    target->insert(before);
    target->setCursorPosition(int(before.size() / 2));
    target->insert(pasted); // as a paste: the entry limit applies
    QCOMPARE(target->text(), after);
    // The cursor must end right after what was kept of the paste: before.size()/2 plus
    // after.size() - before.size(). In the middle-paste row that is 100 + 54 = 154.
    QCOMPARE(target->cursorPosition(), int(before.size() / 2 + after.size() - before.size()));
}

// A ledger edited with another tool holds texts where amounts belong. The day shows them as they are, a box names
// them, and 保存 refuses until each is corrected: nothing is overwritten with a number it only seemed to be.
void TestFaults::foreignTextAmountsShownAndNeverSavedOver() {
    LedgerFixture fixture;
    DropAmountChecks(fixture);
    const QDate day(2024, 5, 6);
    AddDay(fixture, day, 40.0,
           {{QStringLiteral("R1_fuzhuang"), QStringLiteral("12abc")},
            {QStringLiteral("R2_shucai"), QStringLiteral("abc")},
            {QStringLiteral("R1_xiemao"), 28.0},
            {QStringLiteral("R_qita"), QStringLiteral("x1")},
            {QStringLiteral("R_beizhu"), QStringLiteral("备注")}});
    // SQLite's quote() puts quotes around texts and not around numbers. The compared string
    // therefore shows both each value and its type.
    const auto stored = [&fixture] {
        return fixture
            .Scalar(QStringLiteral("select quote(R1_fuzhuang) || quote(R2_shucai) || quote(R_qita) || quote(R_heji) "
                                   "from tbl_record"))
            .toString();
    };
    const QString before = stored();
    QCOMPARE(before, QStringLiteral("'12abc''abc''x1'40.0"));

    TFrmMain window;
    window.show();
    window.sMonthCalendar1->SetDate(day);
    // Opening the day shows exactly one warning naming the three text amounts. R1_xiemao holds the
    // number 28.0, so 鞋帽 must not be named.
    QCOMPARE(Boxes().History().size(), 1);
    const ShownBox box = Boxes().History().front();
    QCOMPARE(box.caption, QStringLiteral("系统提示"));
    QCOMPARE(box.icon, BoxIcon::Warning);
    for (const QString& named :
         {QStringLiteral("服装：“12abc”"), QStringLiteral("蔬菜：“abc”"), QStringLiteral("其他：“x1”")})
        QVERIFY2(box.text.contains(named), qPrintable(box.text));
    QVERIFY2(!box.text.contains(QStringLiteral("鞋帽")), qPrintable(box.text));
    QCOMPARE(window.findChild<QLineEdit*>("s1_fuzhuang")->text(), QStringLiteral("12abc"));
    QCOMPARE(window.findChild<QLineEdit*>("s2_shucai")->text(), QStringLiteral("abc"));
    QCOMPARE(window.findChild<QLineEdit*>("s_qita")->text(), QStringLiteral("x1"));
    QCOMPARE(window.findChild<QLineEdit*>("s1_xiemao")->text(), QStringLiteral("28.0"));

    // Refused as a typed text would be, category by category; the other-amount by the save's conversion.
    struct Step {
        const char* fix; // the edit corrected before this 保存, or null
        QString message;
        const char* focus;
    };
    // Each 保存 stops at the first invalid category in order. Correcting one moves the refusal to
    // the next. The third refusal comes from the save's conversion, so no focus is checked for it.
    // After every refusal the stored values must be unchanged.
    const Step steps[] = {
        {nullptr, QStringLiteral("服装消费金额输入非法,请检查重新输入！"), "s1_fuzhuang"},
        {"s1_fuzhuang", QStringLiteral("蔬菜消费金额输入非法,请检查重新输入！"), "s2_shucai"},
        {"s2_shucai", QStringLiteral("'x1' is not a valid floating point value."), nullptr},
    };
    for (const Step& step : steps) {
        if (step.fix)
            window.findChild<QLineEdit*>(step.fix)->setText(QStringLiteral("12"));
        Boxes().Clear();
        window.btnsave->click();
        QCOMPARE(Boxes().Texts(), QStringList{step.message});
        if (step.focus)
            QCOMPARE(window.focusWidget(), static_cast<QWidget*>(window.findChild<QLineEdit*>(step.focus)));
        QCOMPARE(stored(), before);
    }
    window.s_qita->setText(QStringLiteral("1"));
    Boxes().Clear();
    window.btnsave->click();
    QCOMPARE(Boxes().Texts(), QStringList{QStringLiteral("保存数据成功！")});
    // Every amount is now a number: 12.0, 12.0, 1.0 and a total of 53.0, which is 12 + 12 + 28 +
    // 1. The remark stays as stored.
    QCOMPARE(stored(), QStringLiteral("12.012.01.053.0"));
    QCOMPARE(fixture.Scalar(QStringLiteral("select R_beizhu from tbl_record")).toString(), QStringLiteral("备注"));
}

// The same binary is also the kill test's child. When VANTORA_FAULT_CHILD is set, it runs the
// endless saving loop on that directory instead of the tests.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetupApplication(app);
    const QByteArray childDir = qgetenv("VANTORA_FAULT_CHILD");
    if (!childDir.isEmpty())
        return RunSavingChild(QString::fromLocal8Bit(childDir));
    TestFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults.moc"
