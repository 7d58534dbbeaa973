// Start-up to the login dialog shown, in-process and as a fresh process, and a click on 登录 to the main window
// showing today.
#include "ChildRun.h"
#include "Figures.h"
#include "LedgerGen.h"

#include "accounts/Un_FrmLogin.h"
#include "ledger/Un_FrmMain.h"
#include "skin/TsSkinManager.h"
#include "store/Backup.h"
#include "store/Numbers.h"
#include "store/Statements.h"
#include "store/UDM.h"
#include "store/Un_function.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace {

void BM_StartupToLogin(benchmark::State& state) {
    const GeneratedLedger& ledger = Ledger(static_cast<int>(state.range(0)));
    Session session(ledger.dir.path(), false);
    session.Disconnect();
    Figures figures(state);
    for (auto _ : state) {
        // Every start finds the standard look and no connection, as a fresh process does.
        SkinEngine::Reset();
        ResetProcessValues();
        TFrmLogin* login = nullptr;
        figures.Time([&] {
            FrmDM = new TFrmDM();
            FrmDM->DataModuleCreate();
            login = new TFrmLogin();
            login->show();
            Settle();
        });
        if (!login->isVisible() || TerminationRequested() || SkinEngine::AppliedSkin().isEmpty())
            state.SkipWithError("the login dialog did not come up skinned over a connected ledger");
        delete login;
        session.Disconnect();
    }
    figures.Report(BareOpenMs(ledger.path), 100);
}

void BM_LoginToMainWindow(benchmark::State& state) {
    const GeneratedLedger& ledger = Ledger(static_cast<int>(state.range(0)));
    Session session(ledger.dir.path());
    Figures figures(state);
    for (auto _ : state) {
        SkinEngine::Reset();
        CurLogName().clear();
        auto* login = new TFrmLogin();
        login->show();
        Settle();
        TFrmMain* main = nullptr;
        figures.Time([&] {
            login->sBitBtn2->click();
            if (login->result() == QDialog::Accepted) {
                main = new TFrmMain();
                main->show();
                Settle();
            }
        });
        // Today is a saved day of every generated ledger, so its total shows.
        if (!main || main->sHeji->text() == kYen + QStringLiteral("0.0"))
            state.SkipWithError("login did not lead to the main window showing today");
        delete main;
        delete login;
        Boxes().Clear();
    }
    const QString today = DateText(ledger.last);
    const double bare =
        BareSqliteMs(ledger.path, {{Sql::LoginCheck,
                                    [](sqlite3_stmt* s) {
                                        BareBindText(s, ":p1", QStringLiteral("Tobrin"));
                                        BareBindText(s, ":p2", QStringLiteral("735"));
                                    }},
                                   {Sql::LoadDay, [today](sqlite3_stmt* s) { BareBindText(s, ":p1", today); }}});
    figures.Report(bare, 0);
}

// The day's copy of the ledger, removed again so that every iteration writes one.
void RemoveTodaysBackup() {
    QFile::remove(BackupFolder() + DailyBackupName(BackupClock().Get()().date()));
}

// Milliseconds (median) that SQLite alone takes for the check and the copy: quick_check on a read-only
// connection, then the online backup into a new file in the same folder, synced.
double BareCheckAndCopyMs(const QString& path, int runs = 9) {
    std::vector<double> times;
    const QByteArray copy = QFile::encodeName(QFileInfo(path).absolutePath() + QStringLiteral("/bare-copy.dll"));
    for (int r = 0; r < runs; ++r) {
        QFile::remove(QString::fromLocal8Bit(copy));
        QElapsedTimer clock;
        clock.start();
        sqlite3* check = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &check, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(check, "PRAGMA quick_check", nullptr, nullptr, nullptr);
        sqlite3_close(check);
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3* target = nullptr;
        sqlite3_open_v2(copy.constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(target, "PRAGMA journal_mode=OFF; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", db, "main");
        sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        sqlite3_close(target);
        sqlite3_close(db);
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    QFile::remove(QString::fromLocal8Bit(copy));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Targets that hold for a ledger of up to ten years.
double TenYearTarget(const benchmark::State& state, double ms) {
    return state.range(0) <= 3653 ? ms : 0;
}

// What the check of the ledger and the first start's daily copy add to a start: PRAGMA quick_check, the copy
// (written, synced, renamed) and the rotation.
void BM_StartupCheckAndBackup(benchmark::State& state) {
    const GeneratedLedger& ledger = Ledger(static_cast<int>(state.range(0)));
    Session session(ledger.dir.path());
    Figures figures(state);
    for (auto _ : state) {
        RemoveTodaysBackup();
        figures.Time([] { CheckLedgerAtStart(); });
        if (!QFile::exists(BackupFolder() + DailyBackupName(QDate::currentDate())) || !Boxes().History().isEmpty())
            state.SkipWithError("no daily copy was made");
    }
    RemoveTodaysBackup();
    figures.Report(BareCheckAndCopyMs(ledger.path), TenYearTarget(state, 20));
}

void BM_QuickCheck(benchmark::State& state) {
    const GeneratedLedger& ledger = Ledger(static_cast<int>(state.range(0)));
    Session session(ledger.dir.path());
    Figures figures(state);
    for (auto _ : state) {
        bool passed = false;
        figures.Time([&] { passed = LedgerPassesQuickCheck(); });
        if (!passed)
            state.SkipWithError("the generated ledger failed its check");
    }
    figures.Report(BareSqliteMs(ledger.path, "PRAGMA quick_check", {}), TenYearTarget(state, 15));
}

// The start in the program's own order on the first start of a day: data module, check and daily copy, login.
void BM_StartupWithBackupToLogin(benchmark::State& state) {
    const GeneratedLedger& ledger = Ledger(static_cast<int>(state.range(0)));
    Session session(ledger.dir.path(), false);
    session.Disconnect();
    Figures figures(state);
    for (auto _ : state) {
        SkinEngine::Reset();
        ResetProcessValues();
        RemoveTodaysBackup();
        TFrmLogin* login = nullptr;
        figures.Time([&] {
            FrmDM = new TFrmDM();
            FrmDM->DataModuleCreate();
            CheckLedgerAtStart();
            login = new TFrmLogin();
            login->show();
            Settle();
        });
        if (!login->isVisible() || !QFile::exists(BackupFolder() + DailyBackupName(QDate::currentDate())))
            state.SkipWithError("the login dialog did not come up after the day's copy");
        delete login;
        session.Disconnect();
    }
    RemoveTodaysBackup();
    figures.Report(BareOpenMs(ledger.path) + BareCheckAndCopyMs(ledger.path), 100 + 20);
}

// A fresh process, the program's own start order, up to the login dialog shown; timed from the parent.
void BM_ColdStartToLogin(benchmark::State& state) {
    const GeneratedLedger& ledger = Ledger(static_cast<int>(state.range(0)));
    Figures figures(state);
    for (auto _ : state) {
        double elapsed = 0;
        const auto line = RunChild(kChildStartup, ledger, elapsed);
        figures.Add(elapsed);
        if (line != QByteArray("shown"))
            state.SkipWithError("the child process did not show the login dialog");
    }
    figures.Report(BareOpenMs(ledger.path), 100);
}

} // namespace

void RegisterStartupRows() {
    AddRow("StartupToLogin", BM_StartupToLogin, {31, 3653, 36525}, 25);
    AddRow("StartupWithBackupToLogin", BM_StartupWithBackupToLogin, {31, 3653, 36525}, 15);
    AddRow("StartupCheckAndBackup", BM_StartupCheckAndBackup, {31, 3653, 36525}, 15);
    AddRow("QuickCheck", BM_QuickCheck, {31, 3653, 36525}, 25);
    AddRow("ColdStartToLogin", BM_ColdStartToLogin, {31, 3653, 36525}, 5);
    AddRow("LoginToMainWindow", BM_LoginToMainWindow, {31, 3653, 36525}, 15);
}
