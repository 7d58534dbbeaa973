#pragma once
// One row of the benchmark table. Every row carries the same counters, so the console prints a single table:
// median_ms (the median iteration), bare_ms (the same rows read by a bare SQLite loop; 0 where the action does
// not touch the store), ratio (median over bare), peak_MB (highest resident memory; 0 on rows that do not
// measure it), target_ms, target_MB and target_ratio (what the median, the peak and the ratio must stay under; 0
// where there is none).

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <vector>

class Figures {
public:
    explicit Figures(benchmark::State& state) : state_(state) {}

    // Runs `action` as the timed part of one iteration; the benchmark must use manual time.
    template <class F> void Time(F&& action) {
        QElapsedTimer clock;
        clock.start();
        action();
        Record(clock.nsecsElapsed());
    }

    // An iteration timed elsewhere (another process).
    void Add(double ms);

    double MedianMs() const;
    void Report(double bareMs, double targetMs, double peakMb = 0, double targetMb = 0, double targetRatio = 0) const;

private:
    void Record(qint64 nanoseconds);

    benchmark::State& state_;
    std::vector<double> samples_;
};

// Registers a row per ledger size, timed by hand (Figures), in milliseconds, over a fixed number of iterations.
benchmark::internal::Benchmark* AddRow(const char* name, void (*function)(benchmark::State&),
                                       std::initializer_list<int> days, int iterations);

// The rows of each file, registered in the order the table lists them.
void RegisterStartupRows();
void RegisterLedgerRows();
void RegisterDiskRows();
void RegisterQueryRows();
void RegisterProcessRows();
void RegisterSkinRows();

// Lets the windows just shown be laid out and painted.
void Settle();

// The process's highest resident memory so far, in MB.
double PeakResidentMb();

// The counters every row carries, for rows that report them on their own.
void SetRowCounters(benchmark::State& state, double medianMs, double bareMs, double targetMs, double peakMb,
                    double targetMb, double targetRatio = 0);
