#pragma once
// Generated ledgers for the benchmarks, and the bare SQLite loop that tells how close an action runs to the
// store's own limit.

#include "store/Un_function.h"
#include "support/Session.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3_stmt;

struct GeneratedLedger {
    QTemporaryDir dir;
    QString path;
    int days = 0;
    QDate first;
    QDate last;
};

// A copy of the seed ledger with `days` saved days ending today: a handful of categories spent per day, realistic
// amounts, a remark on some days and a diary of a few sentences. The shipped skins lie beside it, as they lie
// beside the program.
std::unique_ptr<GeneratedLedger> MakeLedger(int days);

// The ledger of `days` days shared by every benchmark of the run (made on first use).
const GeneratedLedger& Ledger(int days);
// Removes the shared ledgers; called before the application object goes.
void DropLedgers();

// One statement of a bare loop: its text and how its parameters are bound (may be empty).
struct BareStatement {
    QString sql;
    std::function<void(sqlite3_stmt*)> bind;
};

enum class BareAccess { Read, DurableWrite };

// Milliseconds (median of `runs`) that a bare SQLite loop takes to prepare each statement in turn, bind it, step
// every row and read every column. DurableWrite opens the file for writing with the store's own journal and
// synchronous settings, so a write costs its full sync.
double BareSqliteMs(const QString& path, const std::vector<BareStatement>& statements, int runs = 15,
                    BareAccess access = BareAccess::Read);
double BareSqliteMs(const QString& path, const char* sql, const std::function<void(sqlite3_stmt*)>& bind,
                    int runs = 15);

// What the data module's creation asks of SQLite, bare: open the file, read it once, set the journal and syncing.
double BareOpenMs(const QString& path, int runs = 15);

// Bind a value to a named parameter (":p1") of a bare statement, as the store binds it.
void BareBindText(sqlite3_stmt* statement, const char* name, const QString& text);
void BareBindDouble(sqlite3_stmt* statement, const char* name, double value);
// Binds the range "between :p1 and :p2".
void BareBindRange(sqlite3_stmt* statement, QDate begin, QDate end);

// A window of the program in a session over the generated ledger of `days` days, gone with the session at the
// end.
template <class W> class WindowOnLedger {
public:
    explicit WindowOnLedger(int days)
        : ledger_(::Ledger(days)), session_(ledger_.dir.path()), window_(std::make_unique<W>()) {}
    WindowOnLedger(const WindowOnLedger&) = delete;
    WindowOnLedger& operator=(const WindowOnLedger&) = delete;

    W& Window() { return *window_; }
    const GeneratedLedger& Generated() const { return ledger_; }

protected:
    const GeneratedLedger& ledger_;
    Session session_;
    std::unique_ptr<W> window_;
};
