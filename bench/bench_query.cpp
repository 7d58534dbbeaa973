// The query window over generated ledgers: its show sequence, 查询 and 分析 over the whole ledger, the chart
// picture and the spreadsheet export through the real workbook writer.
#include "Figures.h"
#include "LedgerGen.h"

#include "platform/Spreadsheet.h"
#include "platform/SpreadsheetDesktop.h"
#include "query/CategoryChart.h"
#include "query/DateField.h"
#include "query/SearchListModel.h"
#include "query/Un_FrmSearch.h"
#include "store/Catalogue.h"
#include "store/Statements.h"
#include "store/Un_function.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The statements of a listing over the range as a bare loop: its rows, then the range total and the 34 column
// sums in one pass.
std::vector<BareStatement> ListingStatements(QDate begin, QDate end) {
    const auto range = [begin, end](sqlite3_stmt* s) { BareBindRange(s, begin, end); };
    return {{Sql::RangeRows, range}, {Sql::RangeSums(), range}};
}

BareStatement AnalysisStatement(QDate begin, QDate end) {
    return {Sql::CategorySums(), [begin, end](sqlite3_stmt* s) { BareBindRange(s, begin, end); }};
}

// The query window, shown once (which runs its show sequence), over the ledger of `days` days.
class SearchBench : public WindowOnLedger<TFrmSearch> {
public:
    explicit SearchBench(int days) : WindowOnLedger(days) {
        window_->show();
        Settle();
    }
    // Both date fields on the whole ledger.
    void RangeWholeLedger() {
        window_->datebegin->SetDate(ledger_.first);
        window_->dateend->SetDate(ledger_.last);
    }
};

void BM_QueryShowSequence(benchmark::State& state) {
    const GeneratedLedger& ledger = Ledger(static_cast<int>(state.range(0)));
    Session session(ledger.dir.path());
    Figures figures(state);
    for (auto _ : state) {
        auto window = std::make_unique<TFrmSearch>();
        // Showing runs the show sequence: the last 31 days listed, both charts filled, then the first paint.
        figures.Time([&] {
            window->show();
            Settle();
        });
        if (window->listModel->RowCount() != 32 || window->DBChart_bing->PointCount() != kCategoryCount)
            state.SkipWithError("the show sequence did not list the last 31 days and fill the charts");
    }
    const QDate today = QDate::currentDate();
    std::vector<BareStatement> statements = ListingStatements(today.addDays(-30), today);
    statements.push_back(AnalysisStatement(today.addDays(-30), today));
    figures.Report(BareSqliteMs(ledger.path, statements), state.range(0) > 10000 ? 1500 : 150);
}

void BM_QueryListWhole(benchmark::State& state) {
    SearchBench bench(static_cast<int>(state.range(0)));
    TFrmSearch& w = bench.Window();
    bench.RangeWholeLedger();
    Figures figures(state);
    for (auto _ : state) {
        figures.Time([&] {
            w.sSpeedButton1Click();
            Settle();
        });
    }
    if (w.listModel->RowCount() != bench.Generated().days + 1)
        state.SkipWithError("the list does not hold every saved day and the summary row");
    // Ten years within 25 ms, a century within 150 ms, and either within 1.5 times the bare loop of the same
    // statements.
    const int days = bench.Generated().days;
    figures.Report(
        BareSqliteMs(bench.Generated().path, ListingStatements(bench.Generated().first, bench.Generated().last), 5),
        days > 10000  ? 150
        : days > 1000 ? 25
                      : 0,
        0, 0, days > 1000 ? 1.5 : 0);
}

// One screenful of the list drawn where no row was drawn before: the rows' texts made, then painted.
void BM_ListScreenful(benchmark::State& state) {
    SearchBench bench(static_cast<int>(state.range(0)));
    TFrmSearch& w = bench.Window();
    bench.RangeWholeLedger();
    w.sSpeedButton1Click();
    Settle();
    QTableView* view = w.sListView1;
    const int rows = view->model()->rowCount();
    const int screen = std::max(1, view->viewport()->height() / view->rowHeight(0));
    int top = 0;
    Figures figures(state);
    for (auto _ : state) {
        // A fresh place each time, far from the last one, so no text of it is kept.
        top = (top + 7 * screen + 1013) % std::max(1, rows - screen);
        view->verticalScrollBar()->setValue(top);
        figures.Time([&] { view->viewport()->repaint(); });
    }
    if (view->rowAt(0) != top)
        state.SkipWithError("the list did not scroll to the rows asked for");
    figures.Report(0, 2);
}

void BM_QueryAnalyseWhole(benchmark::State& state) {
    SearchBench bench(static_cast<int>(state.range(0)));
    TFrmSearch& w = bench.Window();
    bench.RangeWholeLedger();
    w.sPageControl1->setCurrentWidget(w.sTabSheet2);
    Settle();
    Figures figures(state);
    for (auto _ : state) {
        figures.Time([&] {
            w.sSpeedButton2Click();
            Settle();
        });
    }
    if (w.DBChart_bing->PointCount() != kCategoryCount || w.DBChart_bing->Value(0) <= 0)
        state.SkipWithError("the charts were not filled with the ledger's sums");
    // No slower than with the charts of Qt Charts, which took up to 7, 15 and 80 ms on this machine.
    const int days = bench.Generated().days;
    figures.Report(
        BareSqliteMs(bench.Generated().path, {AnalysisStatement(bench.Generated().first, bench.Generated().last)}),
        days > 10000  ? 80
        : days > 1000 ? 15
                      : 7);
}

void BM_ChartPicture(benchmark::State& state) {
    SearchBench bench(static_cast<int>(state.range(0)));
    TFrmSearch& w = bench.Window();
    bench.RangeWholeLedger();
    w.sPageControl1->setCurrentWidget(w.sTabSheet2);
    w.sSpeedButton2Click();
    Settle();
    const QString picture = bench.Generated().dir.filePath(QStringLiteral("pie.bmp"));
    Figures figures(state);
    for (auto _ : state) {
        Boxes().SetNextFileName(picture);
        figures.Time([&] { w.sSpeedButton3Click(); });
        QFile file(picture);
        if (!file.open(QIODevice::ReadOnly) || file.read(2) != "BM")
            state.SkipWithError("no BMP picture written");
        file.close();
        QFile::remove(picture);
    }
    figures.Report(0, 0);
}

// One chart drawn at 920 x 475 after a load of the whole ledger's sums: laid out anew and painted, the marks and
// the legend with it. Within 10 ms.
void ChartDraw(benchmark::State& state, CategoryChart::Kind kind) {
    SearchBench bench(static_cast<int>(state.range(0)));
    TFrmSearch& w = bench.Window();
    bench.RangeWholeLedger();
    w.sSpeedButton2Click();
    std::vector<double> sums;
    for (int i = 0; i < w.DBChart_bing->PointCount(); ++i)
        sums.push_back(w.DBChart_bing->Value(i));
    CategoryChart chart(kind);
    chart.resize(920, 475);
    chart.SetTitle(w.DBChart_bing->Title());
    QImage picture(chart.size(), QImage::Format_RGB32);
    chart.render(&picture); // the background is drawn once per size
    Figures figures(state);
    for (auto _ : state) {
        figures.Time([&] {
            chart.LoadPoints(sums);
            chart.render(&picture);
        });
    }
    if (chart.PointCount() != kCategoryCount || chart.Value(0) != sums[0] || sums[0] <= 0)
        state.SkipWithError("the chart was not drawn with the ledger's sums");
    figures.Report(0, 10);
}

void BM_ChartDrawPie(benchmark::State& state) {
    ChartDraw(state, CategoryChart::Kind::Pie);
}

void BM_ChartDrawBar(benchmark::State& state) {
    ChartDraw(state, CategoryChart::Kind::Bar);
}

void BM_ExportWorkbook(benchmark::State& state) {
    SearchBench bench(static_cast<int>(state.range(0)));
    TFrmSearch& w = bench.Window();
    bench.RangeWholeLedger();
    w.sSpeedButton1Click();
    // The real workbook writer; only the opening in a spreadsheet program is left out.
    QString written;
    DesktopSpreadsheets desktop(
        [] {
            return std::optional<SpreadsheetProgram>(SpreadsheetProgram{QStringLiteral("true"), {}});
        },
        [&written](const SpreadsheetProgram&, const QString& path) { written = path; });
    auto usingDesktop = TheSpreadsheetFactory().Replace(&desktop);
    Figures figures(state);
    for (auto _ : state) {
        figures.Time([&] { w.sSpeedButton4Click(); });
        if (written.isEmpty() || QFile(written).size() == 0)
            state.SkipWithError("no workbook written");
        QFile::remove(written);
        QDir().rmdir(QFileInfo(written).path());
        written.clear();
    }
    // The century within a second (its peak memory: PeakMemoryWholeExported).
    figures.Report(0, state.range(0) >= 3653 ? 1000 : 0);
}

} // namespace

void RegisterQueryRows() {
    AddRow("QueryShowSequence", BM_QueryShowSequence, {31, 3653, 36525}, 9);
    AddRow("QueryListWhole", BM_QueryListWhole, {31, 3653}, 9);
    AddRow("QueryListWhole", BM_QueryListWhole, {36525}, 5);
    AddRow("ListScreenful", BM_ListScreenful, {3653, 36525}, 25);
    AddRow("QueryAnalyseWhole", BM_QueryAnalyseWhole, {31, 3653, 36525}, 9);
    AddRow("ChartPicture", BM_ChartPicture, {31, 3653, 36525}, 9);
    AddRow("ChartDrawPie", BM_ChartDrawPie, {3653}, 51);
    AddRow("ChartDrawBar", BM_ChartDrawBar, {3653}, 51);
    AddRow("ExportWorkbook", BM_ExportWorkbook, {31, 3653}, 5);
    AddRow("ExportWorkbook", BM_ExportWorkbook, {36525}, 1);
}
