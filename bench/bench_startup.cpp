// Start-up to the login dialog shown, in-process and as a fresh process, and a click on 登录 to the main window
// showing today.
#include "ChildRun.h"
#include "Figures.h"
#include "LedgerGen.h"

#include "accounts/Un_FrmLogin.h"
#include "ledger/Un_FrmMain.h"
#include "skin/TsSkinManager.h"
#include "store/Numbers.h"
#include "store/Statements.h"
#include "store/UDM.h"
#include "store/Un_function.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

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
    AddRow("ColdStartToLogin", BM_ColdStartToLogin, {31, 3653, 36525}, 5);
    AddRow("LoginToMainWindow", BM_LoginToMainWindow, {31, 3653, 36525}, 15);
}
