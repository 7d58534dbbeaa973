// A save the program reported must survive a power cut at any moment after the report. The power-cut VFS numbers
// every write, sync and deletion of a series of saves made through the main window; the series then runs again
// for each of those operations with the machine gone from there on, and every state that cut may leave the disk
// in is opened the ordinary way: the ledger must be intact and hold every day whose success box was shown.
#include "ledger/DayCalendar.h"
#include "ledger/Un_FrmMain.h"
#include "store/UDM.h"
#include "store/Un_function.h"
#include "support/Fixture.h"
#include "support/PowerCutVfs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>

#include <sqlite3.h>

#include <optional>

namespace {

const QString kLedgerName = QStringLiteral("vantora.dll");

// One save: the day, the first category's amount and the diary.
struct DaySave {
    QDate day;
    double amount;
    QString note;
};

// New days and updates of days saved before, interleaved.
const DaySave kSaves[] = {
    {QDate(2026, 3, 1), 11, QStringLiteral("三月一日")},
    {QDate(2026, 3, 2), 22, QStringLiteral("三月二日")},
    {QDate(2026, 3, 1), 33, QStringLiteral("三月一日，改过")},
    {QDate(2026, 3, 3), 44, QStringLiteral("三月三日")},
    {QDate(2026, 3, 2), 55, QStringLiteral("三月二日，改过")},
    {QDate(2026, 3, 1), 66, QStringLiteral("三月一日，再改")},
};

// ---- The program: every use of its interfaces is in this class ----

// A fresh ledger in a temporary folder, connected, and the main window on it.
class Program {
public:
    QString Folder() const { return fixture_.Dir(); }

    // Saves the day through the main window; the texts of the boxes it showed.
    QStringList Save(const DaySave& save) {
        window_.sMonthCalendar1->SetDate(save.day);
        window_.AmountEdit(0)->setText(QString::number(save.amount));
        window_.s_note->setPlainText(save.note);
        Boxes().Clear();
        window_.btnsave->click();
        return Boxes().Texts();
    }

    // Whether those boxes reported the day saved (a new day or an update).
    static bool Reported(const QStringList& boxes) {
        return boxes.contains(QStringLiteral("记录保存成功!")) || boxes.contains(QStringLiteral("保存数据成功！"));
    }

    // A setting as the program's own connection has it.
    QString Pragma(const QString& name) const {
        QSqlQuery query(FrmDM->ADOCon());
        if (!query.exec(QStringLiteral("PRAGMA ") + name) || !query.next())
            return {};
        return query.value(0).toString();
    }

private:
    LedgerFixture fixture_;
    TFrmMain window_;
};

// ---- Opening a disk image the ordinary way ----

class Connection {
public:
    Connection(const QString& path, int flags) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, PowerCutVfs::Install().OrdinaryVfsName()) !=
            SQLITE_OK)
            error_ = Error();
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The rows of a statement, each as its columns' texts; on an error, the error is kept and nothing returned.
    QList<QStringList> Rows(const char* sql) {
        QList<QStringList> rows;
        sqlite3_stmt* statement = nullptr;
        if (!error_.isEmpty() || sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
            error_ = error_.isEmpty() ? Error() : error_;
            return rows;
        }
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
            rows << row;
        }
        if (rc != SQLITE_DONE)
            error_ = Error();
        sqlite3_finalize(statement);
        return rows;
    }
    void Exec(const char* sql) { Rows(sql); }
    const QString& LastError() const { return error_; }

private:
    QString Error() const { return QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : "out of memory"); }

    sqlite3* db_ = nullptr;
    QString error_;
};

// What a day must hold, or may hold for the save that was under way when the power went.
QString DayText(const DaySave& save) {
    return QStringLiteral("%1 %2").arg(save.amount).arg(save.note);
}

// Why the ledger at `path` is not what the next start must find, or nothing when it is.
QString LedgerProblem(const QString& path, const QMap<QDate, DaySave>& reported,
                      const std::optional<DaySave>& inFlight) {
    Connection ledger(path, SQLITE_OPEN_READWRITE);
    const QList<QStringList> check = ledger.Rows("PRAGMA integrity_check");
    if (!ledger.LastError().isEmpty())
        return QStringLiteral("cannot open: ") + ledger.LastError();
    if (check != QList<QStringList>{{QStringLiteral("ok")}})
        return QStringLiteral("integrity check: ") + check.value(0).join(u' ');
    QMap<QDate, QString> days;
    for (const QStringList& row : ledger.Rows("SELECT Redate, R1_fuzhuang, Renote FROM tbl_record"))
        days.insert(QDate::fromString(row[0], Qt::ISODate), QStringLiteral("%1 %2").arg(row[1].toDouble()).arg(row[2]));
    if (!ledger.LastError().isEmpty())
        return QStringLiteral("cannot read the days: ") + ledger.LastError();
    for (auto it = reported.cbegin(); it != reported.cend(); ++it) {
        const QString found = days.value(it.key(), QStringLiteral("(missing)"));
        if (found != DayText(it.value()) && !(inFlight && inFlight->day == it.key() && found == DayText(*inFlight)))
            return QStringLiteral("%1 was reported saved as \"%2\" but holds \"%3\"")
                .arg(it.key().toString(Qt::ISODate), DayText(it.value()), found);
    }
    for (auto it = days.cbegin(); it != days.cend(); ++it) {
        if (!reported.contains(it.key()) &&
            !(inFlight && inFlight->day == it.key() && it.value() == DayText(*inFlight)))
            return QStringLiteral("%1 was never saved but holds \"%2\"")
                .arg(it.key().toString(Qt::ISODate), it.value());
    }
    return {};
}

} // namespace

class TestPowerCut : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void ledgerConnectionSyncsTheFolder();
    void folderSyncDecidesWhetherACommitSurvives_data();
    void folderSyncDecidesWhetherACommitSurvives();
    void reportedSavesSurviveEveryPowerCut();
};

void TestPowerCut::initTestCase() {
    // Before any connection opens, so that the program's goes through it.
    PowerCutVfs::Install();
}

void TestPowerCut::ledgerConnectionSyncsTheFolder() {
    PowerCutVfs::Install().Start();
    Program program;
    QCOMPARE(program.Pragma(QStringLiteral("synchronous")), QStringLiteral("3")); // EXTRA
    QCOMPARE(program.Pragma(QStringLiteral("journal_mode")), QStringLiteral("delete"));
}

// The harness itself, on a plain connection: a commit made with FULL can come back undone after a power cut,
// because the journal's deletion never reaches the disk; with EXTRA it cannot.
void TestPowerCut::folderSyncDecidesWhetherACommitSurvives_data() {
    QTest::addColumn<QByteArray>("synchronous");
    QTest::addColumn<bool>("canBeUndone");
    QTest::newRow("FULL") << QByteArray("FULL") << true;
    QTest::newRow("EXTRA") << QByteArray("EXTRA") << false;
}

void TestPowerCut::folderSyncDecidesWhetherACommitSurvives() {
    QFETCH(QByteArray, synchronous);
    QFETCH(bool, canBeUndone);
    PowerCutVfs& vfs = PowerCutVfs::Install();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("t.db"));
    {
        Connection setup(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        setup.Exec("CREATE TABLE t(v)");
        QCOMPARE(setup.LastError(), QString());
    }
    vfs.Start();
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        const QByteArray sql =
            "PRAGMA journal_mode=DELETE; PRAGMA synchronous=" + synchronous + "; INSERT INTO t VALUES('committed')";
        QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    QVERIFY(vfs.Operations() > 0);
    bool undone = false;
    const QList<DiskImage> images = vfs.Images(folder.path());
    for (const DiskImage& image : images) {
        QTemporaryDir imageFolder;
        QVERIFY(image.WriteTo(imageFolder.path()));
        Connection after(imageFolder.filePath(QStringLiteral("t.db")), SQLITE_OPEN_READWRITE);
        const QList<QStringList> rows = after.Rows("SELECT v FROM t");
        QCOMPARE(after.LastError(), QString());
        undone = undone || rows.isEmpty();
    }
    QCOMPARE(undone, canBeUndone);
}

void TestPowerCut::reportedSavesSurviveEveryPowerCut() {
    PowerCutVfs& vfs = PowerCutVfs::Install();
    // A run without a cut numbers the operations; each run after it is cut at one of them, the last one after the
    // final save.
    vfs.Start();
    {
        Program program;
        for (const DaySave& save : kSaves)
            QVERIFY(Program::Reported(program.Save(save)));
    }
    const qint64 operations = vfs.Operations();
    QVERIFY2(operations > 0, "the program's connection does not go through the power-cut VFS");

    qint64 imageCount = 0;
    qint64 failed = 0;
    for (qint64 cutAt = 0; cutAt <= operations; ++cutAt) {
        vfs.Start(cutAt);
        Program program;
        QMap<QDate, DaySave> reported;
        std::optional<DaySave> inFlight;
        for (const DaySave& save : kSaves) {
            const bool cutBefore = vfs.PowerCut();
            const QStringList boxes = program.Save(save);
            // A save only reads after its box, so the power was on at the box exactly when it still is now.
            if (!vfs.PowerCut()) {
                QVERIFY2(Program::Reported(boxes),
                         qPrintable(QStringLiteral("cut at #%1: a save failed before the cut").arg(cutAt)));
                reported.insert(save.day, save);
                continue;
            }
            QVERIFY2(!Program::Reported(boxes),
                     qPrintable(QStringLiteral("cut at #%1: success shown after the power cut").arg(cutAt)));
            if (!cutBefore) {
                // The save the power cut interrupted says that it failed.
                QVERIFY2(!boxes.isEmpty(),
                         qPrintable(QStringLiteral("cut at #%1: the failed save was silent").arg(cutAt)));
                inFlight = save;
            }
        }
        QCOMPARE(vfs.PowerCut(), cutAt < operations); // every run makes the same operations

        for (const DiskImage& image : vfs.Images(program.Folder())) {
            ++imageCount;
            QVERIFY(image.files.contains(kLedgerName));
            QTemporaryDir folder;
            QVERIFY(image.WriteTo(folder.path()));
            const QString problem = LedgerProblem(folder.filePath(kLedgerName), reported, inFlight);
            if (problem.isEmpty())
                continue;
            // The first failure in full (a test message would be cut short), the others counted.
            if (failed++ == 0)
                qWarning("power cut at #%lld (%s)\n  %s\n  operations:\n    %s", cutAt, qPrintable(image.variant),
                         qPrintable(problem), qPrintable(vfs.Log().join(QStringLiteral("\n    "))));
        }
    }
    qInfo("%lld cut points, %lld disk images", operations + 1, imageCount);
    QVERIFY2(
        failed == 0,
        qPrintable(
            QStringLiteral("%1 of %2 disk images lost a reported save or were damaged").arg(failed).arg(imageCount)));
}

VANTORA_TEST_MAIN(TestPowerCut)

#include "tst_powercut.moc"
