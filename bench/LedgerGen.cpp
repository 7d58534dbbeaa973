/*
 * Makes ledgers for benchmarks by copying a seed SQLite file into a temporary folder, placing the
 * shipped skins beside it and inserting one generated row per day in one transaction. Ledgers are
 * shared by day count in a static map until DropLedgers empties it. The bare loops time statements
 * straight through SQLite, return the median of several runs and throw on any statement that does
 * not run to completion.
 */
#include "LedgerGen.h"

#include "store/Catalogue.h"
#include "store/Un_function.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// Sentences picked at random and joined into each day's diary.
const char* const kDiary[] = {"今天去菜市场买了菜，价格比上周便宜一些。",
                              "孩子学校交了资料费，记得下个月还有活动费。",
                              "和朋友吃饭，AA制，花得不多。",
                              "晚上散步顺便买了水果，家里人都爱吃。",
                              "电费单到了，这个月空调开得多，比上月高。",
                              "周末大扫除，买了些清洁用品。",
                              "给父母买了保健品，心里踏实。",
                              "加油站排队很久，油价又涨了一点。"};

// Function-local static keyed by the number of days; each ledger's temporary folder lives until
// its entry is removed.
std::map<int, std::unique_ptr<GeneratedLedger>>& SharedLedgers() {
    static std::map<int, std::unique_ptr<GeneratedLedger>> ledgers;
    return ledgers;
}

// The packed skins the build places beside the program; the default skin is loaded at every start.
void PlaceSkins(const QString& dir) {
    // VANTORA_SKIN_DIR is a build-time macro; only files ending in .asz are copied into a skin
    // subfolder.
    const QDir shipped(QStringLiteral(VANTORA_SKIN_DIR));
    QDir(dir).mkdir(QStringLiteral("skin"));
    for (const QString& name : shipped.entryList({QStringLiteral("*.asz")}, QDir::Files))
        QFile::copy(shipped.filePath(name), dir + QStringLiteral("/skin/") + name);
}

} // namespace

std::unique_ptr<GeneratedLedger> MakeLedger(int days) {
    auto ledger = std::make_unique<GeneratedLedger>();
    ledger->path = ledger->dir.path() + QStringLiteral("/vantora.dll");
    QFile::copy(QStringLiteral(VANTORA_SEED_DB), ledger->path);
    PlaceSkins(ledger->dir.path());
    // The owner gets read and write so the inserts below and later saves can change the file.
    QFile::setPermissions(ledger->path, QFile::ReadOwner | QFile::WriteOwner);
    ledger->days = days;
    ledger->last = QDate::currentDate();
    // The range is inclusive: 31 days ending today start 30 days back.
    ledger->first = ledger->last.addDays(-(days - 1));

    sqlite3* db = nullptr;
    sqlite3_open(ledger->path.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    // The column list and placeholders grow together, four fixed ones plus one per category, so
    // the binding indexes below are 1 to 4 and then 5 onwards in catalogue order.
    std::string sql = "insert into tbl_record (Redate, Renote, R_beizhu, R_heji";
    std::string marks = "?, ?, ?, ?";
    for (const ExpenseCategory& c : Categories()) {
        sql += std::string(",") + c.column;
        marks += ", ?";
    }
    sql += ") values (" + marks + ")";
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr);
    // A fixed seed makes every generated ledger of the same size identical across runs.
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
        // One, two or three sentences in turn, by the day's index modulo three.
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

// operator[] inserts an empty pointer for a new size, so the ledger is built on the first request
// and reused after.
const GeneratedLedger& Ledger(int days) {
    auto& ledger = SharedLedgers()[days];
    if (!ledger)
        ledger = MakeLedger(days);
    return *ledger;
}

void DropLedgers() {
    SharedLedgers().clear();
}

double BareSqliteMs(const QString& path, const std::vector<BareStatement>& statements, int runs, BareAccess access) {
    sqlite3* db = nullptr;
    const int flags = access == BareAccess::Read ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (access == BareAccess::DurableWrite)
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA", nullptr, nullptr, nullptr);
    std::vector<QByteArray> texts;
    for (const BareStatement& s : statements)
        texts.push_back(s.sql.toUtf8());
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer clock;
        clock.start();
        // Every run prepares, binds, steps and finalizes each statement again, so preparation is
        // part of the figure.
        for (size_t i = 0; i < statements.size(); ++i) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, texts[i].constData(), -1, &statement, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(db));
            // Whether a statement writes is read before stepping, so a write that changed no row
            // counts as a failure below.
            const bool writes = sqlite3_stmt_readonly(statement) == 0;
            if (statements[i].bind)
                statements[i].bind(statement);
            int step = SQLITE_ROW;
            while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
                // Each column is fetched so SQLite produces the values as a reader would.
                for (int c = sqlite3_column_count(statement) - 1; c >= 0; --c) {
                    if (sqlite3_column_type(statement, c) == SQLITE_TEXT)
                        sqlite3_column_text(statement, c);
                    else
                        sqlite3_column_double(statement, c);
                }
            }
            sqlite3_finalize(statement);
            // A bare figure of a statement that failed would flatter the ratio.
            if (step != SQLITE_DONE || (writes && sqlite3_changes(db) == 0))
                throw std::runtime_error(sqlite3_errmsg(db));
        }
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    sqlite3_close(db);
    std::sort(times.begin(), times.end());
    // The median of the sorted runs: 15 runs pick the eighth.
    return times[times.size() / 2];
}

double BareSqliteMs(const QString& path, const char* sql, const std::function<void(sqlite3_stmt*)>& bind, int runs) {
    return BareSqliteMs(path, {{QString::fromUtf8(sql), bind}}, runs);
}

double BareOpenMs(const QString& path, int runs) {
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer clock;
        clock.start();
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master; PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The parameter is looked up by name; SQLITE_TRANSIENT makes SQLite copy the bytes, since the
// UTF-8 buffer ends with this function.
void BareBindText(sqlite3_stmt* statement, const char* name, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, sqlite3_bind_parameter_index(statement, name), utf8.constData(),
                      static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void BareBindDouble(sqlite3_stmt* statement, const char* name, double value) {
    sqlite3_bind_double(statement, sqlite3_bind_parameter_index(statement, name), value);
}

void BareBindRange(sqlite3_stmt* statement, QDate begin, QDate end) {
    BareBindText(statement, ":p1", DateText(begin));
    BareBindText(statement, ":p2", DateText(end));
}
