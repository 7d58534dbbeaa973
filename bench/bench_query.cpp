// The query window's listing and charts over large ledgers, and the spreadsheet export of a long list.
#include "platform/Spreadsheet.h"
#include "platform/SpreadsheetDesktop.h"
#include "query/DateField.h"
#include "query/SearchListModel.h"
#include "query/Un_FrmSearch.h"
#include "store/Catalogue.h"
#include "store/UDM.h"
#include "store/Un_function.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QDate kFirstDay(2000, 1, 1);

// A ledger of `days` saved days from kFirstDay on, every amount filled, written in one transaction.
class GeneratedLedger {
public:
    explicit GeneratedLedger(int days) {
        const QString path = dir_.filePath(QStringLiteral("vantora.dll"));
        QFile::copy(QStringLiteral(VANTORA_SEED_DB), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_fill"));
            db.setDatabaseName(path);
            db.open();
            QString columns = QStringLiteral("Redate,R_heji");
            QString marks = QStringLiteral("?,?");
            for (const ExpenseCategory& c : Categories()) {
                columns += u',' + c.Column();
                marks += QStringLiteral(",?");
            }
            db.transaction();
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral("insert into tbl_record(%1) values(%2)").arg(columns, marks));
            for (int d = 0; d < days; ++d) {
                double total = 0;
                QVariantList amounts;
                for (int k = 0; k < kCategoryCount; ++k) {
                    const double v = ((d * 37 + k * 11) % 500) / 4.0;
                    amounts << v;
                    total += v;
                }
                insert.addBindValue(DateText(kFirstDay.addDays(d)));
                insert.addBindValue(total);
                for (const QVariant& v : amounts)
                    insert.addBindValue(v);
                insert.exec();
            }
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench_fill"));
        SetAppDir(dir_.path());
        ResetProcessValues();
        delete FrmDM;
        FrmDM = new TFrmDM();
        FrmDM->DataModuleCreate();
    }
    ~GeneratedLedger() {
        delete FrmDM;
        FrmDM = nullptr;
        SetAppDir(QString());
    }

private:
    QTemporaryDir dir_;
};

// The show sequence's listing, sums and charts, over the whole generated ledger.
void BM_QueryListAndCharts(benchmark::State& state) {
    const int days = static_cast<int>(state.range(0));
    GeneratedLedger ledger(days);
    TFrmSearch window;
    window.datebegin->SetDate(kFirstDay);
    window.dateend->SetDate(kFirstDay.addDays(days - 1));
    for (auto _ : state) {
        window.sSpeedButton1Click();
        window.sSpeedButton2Click();
    }
    if (window.listModel->RowCount() != days + 1)
        state.SkipWithError("wrong number of rows");
}
BENCHMARK(BM_QueryListAndCharts)
    ->Arg(3653)
    ->Arg(36525)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// 3,653 listed days and the summary row into a written workbook (131,580 cells).
void BM_ExportWorkbook(benchmark::State& state) {
    GeneratedLedger ledger(3653);
    TFrmSearch window;
    window.datebegin->SetDate(kFirstDay);
    window.dateend->SetDate(kFirstDay.addDays(3652));
    window.sSpeedButton1Click();
    QString written;
    SetSpreadsheetFactory(std::make_unique<DesktopSpreadsheets>(
        [] {
            return std::optional<SpreadsheetProgram>(SpreadsheetProgram{QStringLiteral("true"), {}});
        },
        [&written](const SpreadsheetProgram&, const QString& path) { written = path; }));
    for (auto _ : state) {
        window.sSpeedButton4Click();
        state.PauseTiming();
        if (written.isEmpty() || QFile(written).size() == 0)
            state.SkipWithError("no workbook written");
        QFile::remove(written);
        QDir().rmdir(QFileInfo(written).path());
        written.clear();
        state.ResumeTiming();
    }
    SetSpreadsheetFactory(nullptr);
}
BENCHMARK(BM_ExportWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
