// Loading and saving a day in a ledger of ten years of saved days.
#include "ledger/DayCalendar.h"
#include "ledger/Un_FrmMain.h"
#include "store/Catalogue.h"
#include "store/UDM.h"
#include "store/Un_function.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalBlocker>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kDays = 3653;
const QDate kFirstDay(2015, 1, 1);

class LedgerBench {
public:
    LedgerBench() {
        const QString path = dir_.filePath(QStringLiteral("vantora.dll"));
        QFile::copy(QStringLiteral(VANTORA_SEED_DB), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        Fill(path);
        SetAppDir(dir_.path() + QLatin1Char('/'));
        BoxSeam::SetScripted(true);
        FrmDM = new TFrmDM();
        FrmDM->DataModuleCreate();
        window_ = std::make_unique<TFrmMain>();
    }
    ~LedgerBench() {
        window_.reset();
        delete FrmDM;
        FrmDM = nullptr;
    }

    TFrmMain& Window() { return *window_; }

private:
    static void Fill(const QString& path) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_fill"));
            db.setDatabaseName(path);
            db.open();
            QStringList columns{QStringLiteral("Redate"), QStringLiteral("Renote"), QStringLiteral("R_beizhu"),
                                QStringLiteral("R_heji")};
            for (const ExpenseCategory& c : Categories())
                columns << c.Column();
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            db.transaction();
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral("insert into tbl_record(%1) values(%2)")
                               .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
            for (int day = 0; day < kDays; ++day) {
                insert.addBindValue(DateText(kFirstDay.addDays(day)));
                insert.addBindValue(QStringLiteral("第%1天的日记").arg(day));
                insert.addBindValue(QStringLiteral("备注"));
                insert.addBindValue(double(day % 1000));
                for (int i = 0; i < kCategoryCount; ++i)
                    insert.addBindValue(double((day * 7 + i) % 100) / 10.0);
                insert.exec();
            }
            db.commit();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench_fill"));
    }

    QTemporaryDir dir_;
    std::unique_ptr<TFrmMain> window_;
};

LedgerBench* theBench = nullptr;

void DropBench() {
    delete theBench;
    theBench = nullptr;
}

LedgerBench& Bench() {
    if (!theBench) {
        theBench = new LedgerBench();
        // The window must go while the application object still exists.
        qAddPostRoutine(DropBench);
    }
    return *theBench;
}

void BM_LoadDay(benchmark::State& state) {
    TFrmMain& w = Bench().Window();
    int day = 0;
    for (auto _ : state) {
        {
            // Only the load itself is measured, not the calendar's own reload.
            const QSignalBlocker quiet(w.sMonthCalendar1);
            w.sMonthCalendar1->SetDate(kFirstDay.addDays((day * 37) % kDays));
        }
        w.LoadDay();
        ++day;
    }
}
BENCHMARK(BM_LoadDay)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SaveDay(benchmark::State& state) {
    TFrmMain& w = Bench().Window();
    QStringList amounts;
    for (int i = 0; i < kCategoryCount; ++i)
        amounts << QString::number(i % 9) + QStringLiteral(".5");
    int day = 0;
    for (auto _ : state) {
        w.SaveDay(DateText(kFirstDay.addDays((day * 37) % kDays)), QStringLiteral("日记"), amounts,
                  QStringLiteral("备注"));
        ++day;
    }
    BoxSeam::ClearHistory();
}
BENCHMARK(BM_SaveDay)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
