// A ledger with a damaged page: one warning at start-up that names the newest backup, then the ledger read-only.
// Nothing is written to it any more, and what is readable can still be looked at, listed and exported.
#include "ledger/DayCalendar.h"
#include "ledger/Un_FrmMain.h"
#include "platform/SpreadsheetDesktop.h"
#include "query/DateField.h"
#include "query/SearchListModel.h"
#include "query/Un_FrmSearch.h"
#include "store/Backup.h"
#include "store/UDM.h"
#include "store/Un_function.h"
#include "support/Fixture.h"
#include "support/Windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>

#include <cstdio>

namespace {

const QDate kFirst(2025, 1, 1);
constexpr int kDays = 400;

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Place(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a backup");
}

// A ledger of 400 days, one row a day in date order, with one leaf page of the day table overwritten: its cell
// pointers point outside the page. Returns the days on that page; every other day reads as saved.
struct DamagedLedger {
    QDate firstLost;
    QDate lastLost;
};

DamagedLedger Damage(LedgerFixture& fixture) {
    fixture.Exec(QStringLiteral("begin"));
    for (int d = 0; d < kDays; ++d)
        AddDay(fixture, kFirst.addDays(d), double(d),
               {{QStringLiteral("R1_fuzhuang"), double(d)}, {QStringLiteral("Renote"), QString(60, QChar(u'记'))}});
    fixture.Exec(QStringLiteral("commit"));
    // The table's leaf pages in key order, with how many rows each holds; the rows went in day after day.
    QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
    probe.setDatabaseName(fixture.DbPath());
    QList<QPair<int, int>> leaves;
    int pageSize = 0;
    if (probe.open()) {
        QSqlQuery q(probe);
        q.exec(QStringLiteral("select pageno, ncell from dbstat where name = 'tbl_record' and pagetype = 'leaf' "
                              "order by path"));
        while (q.next())
            leaves.append({q.value(0).toInt(), q.value(1).toInt()});
        q.exec(QStringLiteral("pragma page_size"));
        if (q.next())
            pageSize = q.value(0).toInt();
    }
    probe.close();
    probe = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    if (leaves.size() < 5 || pageSize == 0)
        qFatal("the day table has too few pages to damage one in the middle");
    const int victim = static_cast<int>(leaves.size() / 2);
    int before = 0;
    for (int i = 0; i < victim; ++i)
        before += leaves[i].second;
    QFile file(fixture.DbPath());
    if (!file.open(QIODevice::ReadWrite) || !file.seek(qint64(leaves[victim].first - 1) * pageSize + 8))
        qFatal("cannot open the ledger to damage it");
    file.write(QByteArray(16, '\xff'));
    file.close();
    return {kFirst.addDays(before), kFirst.addDays(before + leaves[victim].second - 1)};
}

// The program's start up to the login, on the damaged ledger.
void Start(Session& session) {
    session.Connect();
    CheckLedgerAtStart();
}

} // namespace

class TestDamaged : public QObject {
    Q_OBJECT
private slots:
    void oneWarningThenReadOnly_data();
    void oneWarningThenReadOnly();
    void savesFailAndNoByteChanges();
    void readableDaysStillShowListAndExport();
};

void TestDamaged::oneWarningThenReadOnly_data() {
    QTest::addColumn<QStringList>("backups");
    QTest::addColumn<QString>("newest"); // empty: no backup yet
    QTest::newRow("daily and init copies")
        << QStringList{"vantora-2026-03-01.dll", "vantora-2026-03-02-081500-init.dll", "vantora-2026-02-28.dll"}
        << "vantora-2026-03-02-081500-init.dll";
    QTest::newRow("no backup yet") << QStringList{"notes.txt"} << "";
}

void TestDamaged::oneWarningThenReadOnly() {
    QFETCH(QStringList, backups);
    QFETCH(QString, newest);
    LedgerFixture fixture(false);
    Damage(fixture);
    const QString folder = fixture.Dir() + QStringLiteral("backup/");
    for (const QString& name : backups)
        Place(folder + name);
    auto clock = BackupClock().Replace([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 0)); });
    Start(fixture);

    QCOMPARE(Boxes().History().size(), 1);
    const ShownBox& box = Boxes().History().front();
    QCOMPARE(box.caption, QStringLiteral("系统提示"));
    QCOMPARE(box.icon, BoxIcon::Warning);
    for (const QString& part :
         {QStringLiteral("损坏"), QStringLiteral("只读"), QDir::toNativeSeparators(fixture.DbPath())})
        QVERIFY2(box.text.contains(part), qPrintable(box.text));
    if (newest.isEmpty()) {
        QVERIFY2(box.text.contains(QStringLiteral("还没有")), qPrintable(box.text));
    } else {
        // Names the newest copy and how to restore it.
        for (const QString& part : {folder + newest, QStringLiteral("关闭本程序"), QStringLiteral("覆盖")})
            QVERIFY2(box.text.contains(part), qPrintable(box.text));
    }
    QVERIFY(FrmDM->ReadOnlyForced());
    QVERIFY(FrmDM->ADOCon().isOpen());
    // No daily copy of a damaged ledger: it would rotate good copies away.
    QStringList expected = backups;
    expected.sort();
    QCOMPARE(QDir(folder).entryList(QDir::Files), expected);
}

void TestDamaged::savesFailAndNoByteChanges() {
    LedgerFixture fixture(false);
    const DamagedLedger damage = Damage(fixture);
    Start(fixture);
    const QByteArray before = Bytes(fixture.DbPath());
    auto w = ShownMainWindow();
    struct Case {
        QDate day;
        QString message;
    };
    // A day on a sound page (an update), and a day that has no row (an insert).
    for (const Case& c : {Case{kFirst.addDays(3), QStringLiteral("保存数据失败！")},
                          Case{QDate(2026, 6, 1), QStringLiteral("保存失败！")}}) {
        w->sMonthCalendar1->SetDate(c.day);
        w->AmountEdit(1)->setText(QStringLiteral("42"));
        w->s_beizhu->setText(QStringLiteral("写不进去"));
        w->s_note->setPlainText(QStringLiteral("今天的日记"));
        Boxes().Clear();
        w->btnsave->click();
        QCOMPARE(Boxes().Texts(), QStringList{c.message});
        // What was typed stays on screen.
        QCOMPARE(w->AmountEdit(1)->text(), QStringLiteral("42"));
        QCOMPARE(w->s_beizhu->text(), QStringLiteral("写不进去"));
        QCOMPARE(w->s_note->toPlainText(), QStringLiteral("今天的日记"));
        QCOMPARE(Bytes(fixture.DbPath()), before);
    }

    // The ledger replaced by an identical file: the data module opens it again, still read-only.
    const QString copy = fixture.Dir() + QStringLiteral("replacement");
    QVERIFY(QFile::copy(fixture.DbPath(), copy));
    QVERIFY(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(fixture.DbPath()).constData()) == 0);
    w->sMonthCalendar1->SetDate(kFirst.addDays(4));
    QCOMPARE(w->AmountEdit(0)->text(), QStringLiteral("4.0"));
    w->AmountEdit(0)->setText(QStringLiteral("5"));
    Boxes().Clear();
    w->btnsave->click();
    QCOMPARE(Boxes().Texts(), QStringList{QStringLiteral("保存数据失败！")});
    QCOMPARE(Bytes(fixture.DbPath()), before);

    // 系统初始化 is refused before any copy is made: a copy of the damaged ledger would pass for the newest backup.
    Boxes().Clear();
    Boxes().SetNextAnswer(BoxAnswer::Yes);
    w->N2->trigger();
    QCOMPARE(Boxes().History().size(), 2);
    QCOMPARE(Boxes().History().back().icon, BoxIcon::Error);
    QVERIFY(!QFileInfo::exists(fixture.Dir() + QStringLiteral("backup")));
    QCOMPARE(Bytes(fixture.DbPath()), before);

    // A day on the damaged page reports the driver's error and shows nothing it cannot read.
    Boxes().Clear();
    w->sMonthCalendar1->SetDate(damage.firstLost);
    QCOMPARE(Boxes().History().size(), 1);
    QCOMPARE(Boxes().History().front().icon, BoxIcon::Error);
    QCOMPARE(Bytes(fixture.DbPath()), before);
}

void TestDamaged::readableDaysStillShowListAndExport() {
    LedgerFixture fixture(false);
    const DamagedLedger damage = Damage(fixture);
    Start(fixture);
    Boxes().Clear();

    // A day on a sound page shows as saved.
    {
        auto w = ShownMainWindow(kFirst.addDays(7));
        QCOMPARE(w->AmountEdit(0)->text(), QStringLiteral("7.0"));
        QCOMPARE(w->s_note->toPlainText(), QString(60, QChar(u'记')));
    }

    // The days before the damaged page, and those after it, list and export.
    QString exported;
    DesktopSpreadsheets desktop(
        [] {
            return std::optional<SpreadsheetProgram>(SpreadsheetProgram{"true", {}});
        },
        [&exported](const SpreadsheetProgram&, const QString& path) { exported = path; });
    auto usingDesktop = TheSpreadsheetFactory().Replace(&desktop);
    TFrmSearch search;
    search.show();
    struct Range {
        QDate begin;
        QDate end;
    };
    for (const Range& r :
         {Range{kFirst, damage.firstLost.addDays(-1)}, Range{damage.lastLost.addDays(1), kFirst.addDays(kDays - 1)}}) {
        search.datebegin->SetDate(r.begin);
        search.dateend->SetDate(r.end);
        Boxes().Clear();
        search.sSpeedButton1Click();
        QVERIFY2(Boxes().History().isEmpty(), qPrintable(Boxes().Texts().join(u'\n')));
        const int days = static_cast<int>(r.begin.daysTo(r.end)) + 1;
        QCOMPARE(search.listModel->RowCount(), days + 1);
        QCOMPARE(search.listModel->Text(days - 1, 0), QLocale().toString(r.end, QLocale::ShortFormat));
        double sum = 0;
        for (int d = 0; d <= kFirst.daysTo(r.end); ++d)
            sum += d >= kFirst.daysTo(r.begin) ? d : 0;
        QCOMPARE(search.listModel->Text(days, 1), QStringLiteral("总:\uFFE5") + QString::number(sum, 'f', 1));

        exported.clear();
        search.sSpeedButton4Click();
        QVERIFY(!exported.isEmpty());
        QProcess unzip;
        // The texts stand in the shared strings, or in the sheet itself.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), exported, QStringLiteral("xl/sharedStrings.xml"),
                                              QStringLiteral("xl/worksheets/sheet1.xml")});
        QVERIFY(unzip.waitForFinished(10000));
        const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
        for (const QString& text : {QLocale().toString(r.begin, QLocale::ShortFormat),
                                    QLocale().toString(r.end, QLocale::ShortFormat), QStringLiteral("单项合计:")})
            QVERIFY2(strings.contains(text), qPrintable(text));
        QFile::remove(exported);
        QDir().rmdir(QFileInfo(exported).path());
    }
}

VANTORA_TEST_MAIN(TestDamaged)
#include "tst_damaged.moc"
