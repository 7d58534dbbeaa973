#pragma once
// A day of the ledger as the windows see it, and the binding and reading of a day, a range and the sums. The
// windows hold the query objects and choose the statements' order; these do the binding and the reading.

#include "store/Catalogue.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class Query;

using CategoryAmounts = std::array<double, kCategoryCount>; // catalogue order

// One stored row of tbl_record.
struct DayRecord {
    QDate day;
    QString diary; // Renote
    CategoryAmounts amounts{};
    QString remark;   // R_beizhu
    double total = 0; // R_heji
    // An amount stored as a text that is no amount (a ledger edited with another tool), as it is stored; `amounts`
    // holds what SQLite reads it as.
    std::array<std::optional<QString>, kCategoryCount> unreadable;
};

// What the user typed for a day, as texts.
struct DayEntry {
    QDate day;
    QString diary;
    std::array<QString, kCategoryCount> amounts;
    QString remark;
};

// The check on saving: the index of the first of the 33 checked amounts whose text is not an amount or whose
// magnitude is beyond kAmountLimit, or -1. (The other-amount is not examined.)
int FirstInvalidAmount(const DayEntry& entry);

// The day's row read with the day view's statement; none when the day has no row. Closes the query.
std::optional<DayRecord> LoadDayRecord(Query& query, QDate day);
// Whether the day has a row, by the save's own look-up. Closes the query.
bool DayExists(Query& query, QDate day);

// Sets the update or the insert of the day on the query and binds it, each amount converted once: an empty text
// is 0, a text that is no number raises "'%s' is not a valid floating point value", and an amount or a total whose
// magnitude is beyond kAmountLimit raises the day's overflow message; nothing is run.
void BindDaySave(Query& query, const DayEntry& entry, bool update);

// One row of a range listing.
struct RangeDay {
    QDate day;
    double total = 0;
    CategoryAmounts amounts{};
};

// Sets a range statement on the query, binds its two dates and opens it.
void OpenRange(Query& query, const QString& sql, QDate begin, QDate end);
// The row the query stands on (after OpenRange with the rows statement).
RangeDay ReadRangeDay(const Query& query);
// Lists the range with the rows statement, handing each day to `take` in date order, read straight from SQLite
// (a long listing's cost is SQLite's own). A row that cannot be read ends the listing with its error; the days
// handed on before it stay handed on.
void ReadRangeDays(Query& query, QDate begin, QDate end, const std::function<void(const RangeDay& day)>& take);
// The sum of the day totals over the range.
double ReadRangeTotal(Query& query, QDate begin, QDate end);
// The sum of one category's column over the range, one statement.
double ReadColumnSum(Query& query, const ExpenseCategory& category, QDate begin, QDate end);
// The range's summary: the sum of the day totals and the 34 category sums.
struct RangeSums {
    double total = 0;
    CategoryAmounts amounts{};
};
// The whole summary in one statement, one pass over the range; equal to ReadRangeTotal and the 34 ReadColumnSum.
RangeSums ReadRangeSums(Query& query, QDate begin, QDate end);
// The 34 category sums in one statement, as the charts read them.
CategoryAmounts ReadCategorySums(Query& query, QDate begin, QDate end);
// The days from begin to end that hold a saved record, in order, in one statement. Closes the query.
QList<QDate> ReadRecordedDays(Query& query, QDate begin, QDate end);
