/*
 * LedgerFixture opens a second SQLite connection, under a name unique to the fixture, on the same
 * file as its session. Exec and Scalar run prepared statements on that connection with positional
 * values, and AddDay and DropAmountChecks are built on those two. WhenModal polls the event loop
 * every 10 ms for a modal widget and passes the first one it finds to the callback.
 */
#include "support/Fixture.h"

#include "store/Un_function.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <atomic>
#include <memory>

LedgerFixture::LedgerFixture(bool connect) : Session({}, connect) {
    // Qt connection names must be unique, so each fixture numbers its own from this shared atomic
    // counter.
    static std::atomic<int> counter{0};
    rawName_ = QStringLiteral("fixture_%1").arg(counter++);
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), rawName_);
    raw.setDatabaseName(DbPath());
}

LedgerFixture::~LedgerFixture() {
    {
        // This handle lives in its own scope so it is gone before removeDatabase runs, which
        // complains while any handle to the connection still exists.
        QSqlDatabase raw = QSqlDatabase::database(rawName_, false);
        raw.close();
    }
    QSqlDatabase::removeDatabase(rawName_);
}

void LedgerFixture::Exec(const QString& sql, const QVariantList& values) {
    QSqlDatabase raw = QSqlDatabase::database(rawName_);
    QSqlQuery q(raw);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("fixture statement failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

QVariant LedgerFixture::Scalar(const QString& sql, const QVariantList& values) {
    QSqlDatabase raw = QSqlDatabase::database(rawName_);
    QSqlQuery q(raw);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    // A failed statement or an empty result both give an invalid QVariant rather than stopping the
    // test.
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

void AddDay(LedgerFixture& f, QDate day, const QVariant& total, const ColumnValues& amounts) {
    QString columns = QStringLiteral("Redate,R_heji");
    QString marks = QStringLiteral("?,?");
    // Values bind in column order. For amounts {("a", 1.5)} the statement becomes "insert into
    // tbl_record(Redate,R_heji,a) values(?,?,?)". Column names are pasted into the text as given.
    QVariantList values{DateText(day), total};
    for (const auto& [column, value] : amounts) {
        columns += u',' + column;
        marks += QStringLiteral(",?");
        values << value;
    }
    f.Exec(QStringLiteral("insert into tbl_record(%1) values(%2)").arg(columns, marks), values);
}

void DropAmountChecks(LedgerFixture& f) {
    QString sql = f.Scalar(QStringLiteral("select sql from sqlite_master where name = 'tbl_record'")).toString();
    // Strips each CHECK of the form typeof(col) IN ('real', 'null') from the stored CREATE
    // statement. Any "typeof" left over means a check did not match the pattern, and the test
    // stops.
    sql.remove(QRegularExpression(QStringLiteral(R"(CHECK \(typeof\(\w+\) IN \('real', 'null'\)\))")));
    if (sql.contains(QStringLiteral("typeof")))
        qFatal("the day table's amount checks were not found");
    // The table is renamed, created again from the edited statement and refilled with select * in
    // the same column order. The checked copy is then dropped, all inside one transaction.
    f.Exec(QStringLiteral("begin"));
    f.Exec(QStringLiteral("alter table tbl_record rename to tbl_record_checked"));
    f.Exec(sql);
    f.Exec(QStringLiteral("insert into tbl_record select * from tbl_record_checked"));
    f.Exec(QStringLiteral("drop table tbl_record_checked"));
    f.Exec(QStringLiteral("commit"));
}

void WhenModal(std::function<void(QWidget*)> act, int timeoutMs) {
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, clock, timeoutMs] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            // The timer is stopped and queued for deletion before act runs, since act may spin its
            // own event loop. There the timer would otherwise fire again and call act a second
            // time.
            act(modal);
        } else if (clock->elapsed() > timeoutMs) {
            // No modal widget appeared within timeoutMs: the timer removes itself silently and act
            // is never called.
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}
