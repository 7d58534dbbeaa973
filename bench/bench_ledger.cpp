// Loading and saving a day in generated ledgers of a month, ten years and a century of saved days.
#include "Figures.h"
#include "LedgerGen.h"

#include "ledger/DayCalendar.h"
#include "ledger/Un_FrmMain.h"
#include "store/Catalogue.h"
#include "store/DayRecord.h"
#include "store/Numbers.h"
#include "store/Statements.h"
#include "store/UDM.h"
#include "store/Un_function.h"

#include <QLabel>
#include <QSignalBlocker>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <memory>

namespace {

// The main window over the generated ledger of `days` days.
class LedgerBench : public WindowOnLedger<TFrmMain> {
public:
    using WindowOnLedger::WindowOnLedger;
    // Saved days spread over the whole ledger, visited in a scattered order.
    QDate Day(int step) const { return ledger_.first.addDays((step * 37) % ledger_.days); }
};

void BM_LoadDay(benchmark::State& state) {
    LedgerBench bench(static_cast<int>(state.range(0)));
    TFrmMain& w = bench.Window();
    Figures figures(state);
    int day = 0;
    for (auto _ : state) {
        {
            // Only the load itself is measured, not the calendar's own reload.
            const QSignalBlocker quiet(w.sMonthCalendar1);
            w.sMonthCalendar1->SetDate(bench.Day(day));
        }
        figures.Time([&] { w.LoadDay(); });
        ++day;
    }
    if (w.sHeji->text() == kYen + QStringLiteral("0.0"))
        state.SkipWithError("a saved day loaded as a blank day");
    const QString middle = DateText(bench.Day(state.range(0) / 2));
    figures.Report(BareSqliteMs(
                       bench.Generated().path, Sql::LoadDay.toUtf8().constData(),
                       [middle](sqlite3_stmt* s) { BareBindText(s, ":p1", middle); }, 101),
                   1);
}

// The calendar's marks of a month page: the saved days of about seven weeks read with one statement, then drawn in
// bold. It runs when the month shown changes, not on every day.
void BM_MarkMonth(benchmark::State& state) {
    LedgerBench bench(static_cast<int>(state.range(0)));
    TFrmMain& w = bench.Window();
    Figures figures(state);
    int day = 0;
    for (auto _ : state) {
        {
            const QSignalBlocker quiet(w.sMonthCalendar1);
            w.sMonthCalendar1->SetDate(bench.Day(day));
        }
        figures.Time([&] { w.MarkRecordedDays(); });
        ++day;
    }
    if (w.sMonthCalendar1->MarkedDays().isEmpty())
        state.SkipWithError("no saved day of the page was marked");
    const auto [first, last] = DayCalendar::PageSpan(bench.Day(static_cast<int>(state.range(0)) / 2));
    figures.Report(BareSqliteMs(
                       bench.Generated().path, Sql::RecordedDays.toUtf8().constData(),
                       [first, last](sqlite3_stmt* s) { BareBindRange(s, first, last); }, 101),
                   1);
}

// A realistic day: a few categories spent, the rest left at 0.0.
std::array<QString, kCategoryCount> DayAmounts(int step) {
    std::array<QString, kCategoryCount> amounts;
    for (int i = 0; i < kCategoryCount; ++i)
        amounts[size_t(i)] = (i + step) % 7 == 0 ? QString::number(12 + (i * 13 + step) % 280) + QStringLiteral(".5")
                                                 : QStringLiteral("0.0");
    return amounts;
}

void BM_SaveDay(benchmark::State& state) {
    LedgerBench bench(static_cast<int>(state.range(0)));
    TFrmMain& w = bench.Window();
    Figures figures(state);
    const QString diary = QStringLiteral("今天去菜市场买了菜，价格比上周便宜一些。晚上散步顺便买了水果。");
    int day = 0;
    bool saved = true;
    for (auto _ : state) {
        const DayEntry entry{bench.Day(day), diary, DayAmounts(day), QStringLiteral("超市采购")};
        figures.Time([&] { saved = w.SaveDay(entry) && saved; });
        ++day;
    }
    if (!saved)
        state.SkipWithError("a save failed");
    Boxes().Clear();

    // The same two statements bare: the look-up, then the update of the day's row, synced to disk. Each run writes
    // another day with other amounts, as above: SQLite skips writing a row that would not change.
    auto run = std::make_shared<int>(1000);
    const double bare = BareSqliteMs(
        bench.Generated().path,
        {{Sql::LookUpDay, [&bench, run](sqlite3_stmt* s) { BareBindText(s, ":p1", DateText(bench.Day(*run))); }},
         {Sql::UpdateDay(),
          [&bench, run, diary](sqlite3_stmt* s) {
              const auto amounts = DayAmounts(*run);
              BareBindText(s, ":pnote", diary);
              double total = 0;
              for (int i = 0; i < kCategoryCount; ++i) {
                  const double value = ConvertAmountOr(amounts[size_t(i)], 0);
                  const QByteArray name = QByteArray(":") + Categories()[size_t(i)].updateParam;
                  BareBindDouble(s, name.constData(), value);
                  total += value;
              }
              BareBindText(s, ":pbeizhu", QStringLiteral("超市采购"));
              BareBindDouble(s, ":pheji", total);
              BareBindText(s, ":pdate", DateText(bench.Day(*run)));
              ++*run;
          }}},
        41, BareAccess::DurableWrite);
    figures.Report(bare, 10);
}

} // namespace

void RegisterLedgerRows() {
    AddRow("LoadDay", BM_LoadDay, {31, 3653, 36525}, 501);
    AddRow("MarkMonth", BM_MarkMonth, {31, 3653, 36525}, 501);
    AddRow("SaveDay", BM_SaveDay, {31, 3653, 36525}, 41);
}
