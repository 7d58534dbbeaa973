/*
 * Moves a day of the ledger between the windows' structures and the record table. It covers the
 * save check, reading one day, binding a day's insert or update, and reading a range as rows, sums
 * or recorded dates. Each function sets its statement on the caller's Query and binds the named
 * parameters, with dates taken through DateText and then DateParam. Reading one day and its
 * look-up close the query themselves. The range readers open it and take the columns by the
 * catalogue's names, so every result is in catalogue order.
 */
#include "store/DayRecord.h"

#include "store/Numbers.h"
#include "store/Query.h"
#include "store/Statements.h"
#include "store/Un_function.h"

namespace {

// What the check's conversion yields for a text that is no number; an amount that reads as exactly this is
// refused as well.
constexpr double kInvalidAmount = 999999999;

const QString kDateColumn = QStringLiteral("Redate");
const QString kTotalColumn = QStringLiteral("R_heji");
const QString kP1 = QStringLiteral("p1");
const QString kP2 = QStringLiteral("p2");

void BindRange(Query& query, QDate begin, QDate end) {
    query.BindDate(kP1, DateParam(DateText(begin)));
    query.BindDate(kP2, DateParam(DateText(end)));
}

} // namespace

int FirstInvalidAmount(const DayEntry& entry) {
    for (int i = 0; i < kCheckedCategoryCount; ++i) {
        // A text that does not convert takes kInvalidAmount, so both it and a typed 999999999 are
        // reported. An empty text does not convert either and is reported here, whereas
        // BindDaySave binds it as 0.
        const double value = ConvertAmountOr(entry.amounts[std::size_t(i)], kInvalidAmount);
        if (value == kInvalidAmount || !WithinAmountLimit(value))
            return i;
    }
    return -1;
}

std::optional<DayRecord> LoadDayRecord(Query& query, QDate day) {
    query.SetSql(Sql::LoadDay);
    query.BindDate(kP1, DateParam(DateText(day)));
    query.Open();
    if (!query.Found()) {
        query.Close();
        return std::nullopt;
    }
    DayRecord record;
    // The day comes from the argument, not from the row.
    record.day = day;
    const auto& columns = CategoryColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const QVariant stored = query.FieldValue(columns[i]);
        record.amounts[i] = StoredNumber(stored);
        // amounts[i] holds whatever StoredNumber gives. The stored text itself is kept only when
        // it is a text that ConvertAmount refuses, so a stored text such as "12.5" is not marked.
        if (IsStoredText(stored) && !ConvertAmount(StoredText(stored)))
            record.unreadable[i] = StoredText(stored);
    }
    record.remark = query.FieldString(QStringLiteral("R_beizhu"));
    record.diary = query.FieldString(QStringLiteral("Renote"));
    record.total = query.FieldDouble(kTotalColumn);
    query.Close();
    return record;
}

bool DayExists(Query& query, QDate day) {
    query.SetSql(Sql::LookUpDay);
    query.BindDate(kP1, DateParam(DateText(day)));
    query.Open();
    const bool found = query.Found();
    query.Close();
    return found;
}

void BindDaySave(Query& query, const DayEntry& entry, bool update) {
    const auto& categories = Categories();
    std::array<std::optional<double>, kCategoryCount> values;
    double total = 0;
    // Every amount and the total are converted and checked before SetSql, so a throw leaves the
    // query's statement and bindings as they were.
    for (std::size_t i = 0; i < categories.size(); ++i) {
        const QString& text = entry.amounts[i];
        // An empty text keeps no value and is bound below as the integer 0.
        if (text.isEmpty())
            continue;
        const auto value = ConvertAmount(text);
        if (!value)
            throw VError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        // A pasted amount like 1.5e308 converts, but two such days would make the range's sums infinite; refuse the
        // day before anything is written. (The check refuses these too, all but the other-amount it does not see.)
        if (!WithinAmountLimit(*value))
            throw VError(QStringLiteral("%1金额“%2”超出了可保存的范围，本日未保存。").arg(categories[i].Label(), text));
        values[i] = *value;
        total += *value;
    }
    // Each amount can be within the limit while their sum is not, so the total gets its own check.
    if (!WithinAmountLimit(total))
        throw VError(QStringLiteral("本日合计超出了可保存的范围，本日未保存。"));

    query.SetSql(update ? Sql::UpdateDay() : Sql::InsertDay());
    query.BindText(QStringLiteral("pnote"), entry.diary);
    for (std::size_t i = 0; i < categories.size(); ++i) {
        // The parameter name comes from the catalogue and depends on whether the statement is the
        // update or the insert.
        const QString param = QString::fromLatin1(update ? categories[i].updateParam : categories[i].insertParam);
        if (values[i])
            query.BindDouble(param, *values[i]);
        else
            query.BindInt(param, 0);
    }
    query.BindText(QStringLiteral("pbeizhu"), entry.remark);
    // The total is stored as the number its "0.00" text reads as.
    query.BindDouble(QStringLiteral("pheji"), ConvertAmountOr(Format2(total), 0));
    query.BindDate(QStringLiteral("pdate"), DateParam(DateText(entry.day)));
}

void OpenRange(Query& query, const QString& sql, QDate begin, QDate end) {
    query.SetSql(sql);
    BindRange(query, begin, end);
    query.Open();
}

RangeDay ReadRangeDay(const Query& query) {
    RangeDay row;
    row.day = DateParam(query.FieldString(kDateColumn));
    row.total = query.FieldDouble(kTotalColumn);
    const auto& columns = CategoryColumns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        row.amounts[i] = query.FieldDouble(columns[i]);
    return row;
}

void ReadRangeDays(Query& query, QDate begin, QDate end, const std::function<void(const RangeDay& day)>& take) {
    query.SetSql(Sql::RangeRows);
    BindRange(query, begin, end);
    const auto& categories = Categories();
    int dayColumn = -1;
    int totalColumn = -1;
    std::array<int, kCategoryCount> amountColumns{};
    query.ForEachRow([&](const QueryRow& row) {
        // Column positions are looked up by name on the first row only, while dayColumn is still
        // -1. Every later row comes from the same statement and reuses them.
        if (dayColumn < 0) {
            dayColumn = row.Column(QStringLiteral("Redate"));
            totalColumn = row.Column(QStringLiteral("R_heji"));
            for (std::size_t i = 0; i < categories.size(); ++i)
                amountColumns[i] = row.Column(categories[i].Column());
        }
        RangeDay day;
        day.day = DateParam(row.Text(dayColumn));
        day.total = row.Double(totalColumn);
        for (std::size_t i = 0; i < categories.size(); ++i)
            day.amounts[i] = row.Double(amountColumns[i]);
        take(day);
    });
}

double ReadRangeTotal(Query& query, QDate begin, QDate end) {
    OpenRange(query, Sql::RangeTotal, begin, end);
    // Reads the single row of the sum statement; the query is not closed here.
    return query.FieldDouble(kTotalColumn);
}

double ReadColumnSum(Query& query, const ExpenseCategory& category, QDate begin, QDate end) {
    OpenRange(query, Sql::RangeColumnSum(category.Column()), begin, end);
    return query.FieldDouble(category.Column());
}

RangeSums ReadRangeSums(Query& query, QDate begin, QDate end) {
    OpenRange(query, Sql::RangeSums(), begin, end);
    RangeSums sums;
    sums.total = query.FieldDouble(QStringLiteral("R_heji"));
    const auto& categories = Categories();
    for (std::size_t i = 0; i < categories.size(); ++i)
        sums.amounts[i] = query.FieldDouble(categories[i].Column());
    return sums;
}

CategoryAmounts ReadCategorySums(Query& query, QDate begin, QDate end) {
    OpenRange(query, Sql::CategorySums(), begin, end);
    CategoryAmounts sums{};
    const auto& columns = CategoryColumns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        sums[i] = query.FieldDouble(columns[i]);
    return sums;
}

QList<QDate> ReadRecordedDays(Query& query, QDate begin, QDate end) {
    OpenRange(query, Sql::RecordedDays, begin, end);
    QList<QDate> days;
    while (!query.Eof()) {
        // A mark is a hint: a row whose date does not read is left unmarked rather than stopping the others.
        const QDate day = QDate::fromString(query.FieldString(QStringLiteral("Redate")), Qt::ISODate);
        if (day.isValid())
            days.append(day);
        query.Next();
    }
    query.Close();
    return days;
}
