// Benchmarks of the program's actions; `make bench` prints them as one table.
#include "ChildRun.h"
#include "Figures.h"
#include "LedgerGen.h"

#include "kit/Application.h"

#include <QApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    // The benchmark program also serves as the fresh process of the cold-start and memory rows.
    if (const int child = RunChildIfAsked(argc, argv); child >= 0)
        return child;
    QApplication app(argc, argv);
    SetupApplication(app);
    RegisterStartupRows();
    RegisterLedgerRows();
    RegisterDiskRows();
    RegisterQueryRows();
    RegisterProcessRows();
    RegisterSkinRows();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The windows and connections go while the application object still exists.
    DropLedgers();
    return 0;
}
