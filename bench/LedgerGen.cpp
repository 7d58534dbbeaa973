#include "LedgerGen.h"

#include "store/Catalogue.h"
#include "store/UDM.h"
#include "store/Un_function.h"

#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

const char* const kDiary[] = {"今天去菜市场买了菜，价格比上周便宜一些。",
                              "孩子学校交了资料费，记得下个月还有活动费。",
                              "和朋友吃饭，AA制，花得不多。",
                              "晚上散步顺便买了水果，家里人都爱吃。",
                              "电费单到了，这个月空调开得多，比上月高。",
                              "周末大扫除，买了些清洁用品。",
                              "给父母买了保健品，心里踏实。",
                              "加油站排队很久，油价又涨了一点。"};

} // namespace

std::unique_ptr<GeneratedLedger> MakeLedger(int days) {
    auto ledger = std::make_unique<GeneratedLedger>();
    ledger->path = ledger->dir.path() + QStringLiteral("/vantora.dll");
    QFile::copy(QStringLiteral(VANTORA_SEED_DB), ledger->path);
    QFile::setPermissions(ledger->path, QFile::ReadOwner | QFile::WriteOwner);
    ledger->days = days;
    ledger->last = QDate::currentDate();
    ledger->first = ledger->last.addDays(-(days - 1));

    sqlite3* db = nullptr;
    sqlite3_open(ledger->path.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    std::string sql = "insert into tbl_record (Redate, Renote, R_beizhu, R_heji";
    std::string marks = "?, ?, ?, ?";
    for (const ExpenseCategory& c : Categories()) {
        sql += std::string(",") + c.column;
        marks += ", ?";
    }
    sql += ") values (" + marks + ")";
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr);
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int> category(0, kCategoryCount - 1);
    std::uniform_int_distribution<int> cents(50, 30000);
    std::uniform_int_distribution<int> spread(2, 8);
    std::uniform_int_distribution<int> diaryPick(0, std::size(kDiary) - 1);
    for (int d = 0; d < days; ++d) {
        std::vector<double> amounts(kCategoryCount, 0.0);
        for (int k = spread(random); k > 0; --k)
            amounts[static_cast<size_t>(category(random))] += cents(random) / 10 / 10.0;
        double total = 0;
        for (double a : amounts)
            total += a;
        const QByteArray date = DateText(ledger->first.addDays(d)).toUtf8();
        std::string diary;
        for (int s = 1 + d % 3; s > 0; --s)
            diary += kDiary[diaryPick(random)];
        sqlite3_bind_text(insert, 1, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, diary.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, d % 4 == 0 ? "超市采购" : "", -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 4, total);
        for (int i = 0; i < kCategoryCount; ++i)
            sqlite3_bind_double(insert, 5 + i, amounts[static_cast<size_t>(i)]);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return ledger;
}

void UseLedger(const GeneratedLedger& ledger) {
    SetAppDir(ledger.dir.path());
    ResetProcessValues();
    BoxSeam::SetScripted(true);
    delete FrmDM;
    FrmDM = new TFrmDM();
    FrmDM->DataModuleCreate();
}

double BareSqliteMs(const QString& path, const char* sql, const std::function<void(sqlite3_stmt*)>& bind, int runs) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer clock;
        clock.start();
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        if (bind)
            bind(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = sqlite3_column_count(statement) - 1; c >= 0; --c) {
                if (sqlite3_column_type(statement, c) == SQLITE_TEXT)
                    sqlite3_column_text(statement, c);
                else
                    sqlite3_column_double(statement, c);
            }
        }
        sqlite3_finalize(statement);
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    sqlite3_close(db);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
