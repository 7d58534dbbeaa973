// Start-up to the login dialog shown.
#include "LedgerGen.h"

#include "accounts/Un_FrmLogin.h"
#include "store/UDM.h"
#include "store/Un_function.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

void BM_StartupToLogin(benchmark::State& state) {
    const auto ledger = MakeLedger(static_cast<int>(state.range(0)));
    SetAppDir(ledger->dir.path());
    BoxSeam::SetScripted(true);
    for (auto _ : state) {
        ResetProcessValues();
        delete FrmDM;
        FrmDM = new TFrmDM();
        FrmDM->DataModuleCreate();
        auto* login = new TFrmLogin();
        login->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(login->isVisible());
        state.PauseTiming();
        delete login;
        state.ResumeTiming();
    }
    delete FrmDM;
    FrmDM = nullptr;
}

} // namespace

BENCHMARK(BM_StartupToLogin)->Arg(31)->Arg(3653)->Arg(36525)->Unit(benchmark::kMillisecond)->MinTime(0.5);
