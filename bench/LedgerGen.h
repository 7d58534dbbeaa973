#pragma once
// Generated ledgers for the benchmarks, and the bare SQLite loop that tells how close an action runs to the
// store's own limit.

#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

struct sqlite3_stmt;

struct GeneratedLedger {
    QTemporaryDir dir;
    QString path;
    int days = 0;
    QDate first;
    QDate last;
};

// A copy of the seed ledger with `days` saved days ending today: a handful of categories spent per day, realistic
// amounts, a remark on some days and a diary of a few sentences.
std::unique_ptr<GeneratedLedger> MakeLedger(int days);

// Points the program at the ledger and connects a fresh data module to it.
void UseLedger(const GeneratedLedger& ledger);

// Milliseconds (median of `runs`) that a bare SQLite loop takes to prepare `sql`, bind with `bind`, step every row
// and read every column.
double BareSqliteMs(const QString& path, const char* sql, const std::function<void(sqlite3_stmt*)>& bind,
                    int runs = 15);
