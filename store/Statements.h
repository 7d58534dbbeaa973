#pragma once
// Every statement the program issues, word for word. The update, the insert and the per-column sums are built
// from the category catalogue; the others stand here as written.

#include <QString>

namespace Sql {

inline const QString LoginCheck = QStringLiteral("Select * from tbl_login where Logname=:p1 and Logpwd=:p2");
inline const QString PasswordCheck = QStringLiteral("Select * from tbl_login where logname=:p1 and logpwd=:p2");
inline const QString PasswordUpdate = QStringLiteral("Update tbl_login set logname=:p1 ,logpwd=:p2 where keyid=1");
inline const QString LoadDay = QStringLiteral("select * from tbl_record where redate=:p1");
inline const QString LookUpDay = QStringLiteral("Select * from tbl_record where redate=:p1");
inline const QString DeleteAllDays = QStringLiteral("delete from tbl_record");
inline const QString RandomTip = QStringLiteral("Select * from tbl_show  order by rnd(Keyid) ");
inline const QString RangeRows =
    QStringLiteral("Select * from tbl_record where 1=1 \r\nand Redate between :p1 and :p2 order by redate");
inline const QString RangeTotal =
    QStringLiteral("Select sum(R_heji) as R_heji from tbl_record where Redate between :p1 and :p2");
// The check of the ledger's pages at start-up: one row "ok", or rows that describe the damage.
inline const QString QuickCheck = QStringLiteral("PRAGMA quick_check");
// A stored value read as a number by SQLite's own conversion (run on a private in-memory connection).
inline const QString StoredNumber = QStringLiteral("SELECT CAST(?1 AS REAL)");
// The saved days among the days a month calendar shows, for its marks.
inline const QString RecordedDays =
    QStringLiteral("Select Redate from tbl_record where Redate between :p1 and :p2 order by Redate");

// The update of a day's row (parameters: pnote, the update parameters of the catalogue, pbeizhu, pheji, pdate).
const QString& UpdateDay();
// The insert of a day's row (parameters: pnote, the insert parameters of the catalogue, pbeizhu, pheji, pdate).
const QString& InsertDay();
// The sum of one amount column over the range.
QString RangeColumnSum(const QString& column);
// All 34 category sums in one row, for the charts.
const QString& CategorySums();
// The listing's summary in one row: the sum of the day totals (R_heji), then the 34 category sums, each named as
// its column. One pass over the range gives what RangeTotal and the 34 RangeColumnSum statements give one by one.
const QString& RangeSums();

} // namespace Sql
