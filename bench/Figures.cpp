/*
 * Collects per-iteration times in milliseconds and also hands each to Google Benchmark as manual
 * time; Report turns the median and the given bare, target and memory figures into the counters
 * every row shares. Also holds helpers to register rows, let events settle and read peak memory.
 */
#include "Figures.h"

#include <QApplication>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>

namespace {

// Three significant digits: the table stays narrow and the figures are not more precise than that anyway.
double Rounded(double value) {
    if (value == 0 || !std::isfinite(value))
        return value;
    // The scale keeps three digits: 1234.5 has floor(log10) 3, scale 0.1, giving 1230; 0.012345
    // has -2, scale 10000, giving 0.0123.
    const double scale = std::pow(10.0, 2 - std::floor(std::log10(std::fabs(value))));
    return std::round(value * scale) / scale;
}

} // namespace

void Figures::Record(qint64 nanoseconds) {
    // Samples are kept in milliseconds for the median, while the benchmark library takes seconds.
    samples_.push_back(nanoseconds / 1e6);
    state_.SetIterationTime(nanoseconds / 1e9);
}

void Figures::Add(double ms) {
    Record(static_cast<qint64>(ms * 1e6));
}

double Figures::MedianMs() const {
    if (samples_.empty())
        return 0;
    std::vector<double> sorted = samples_;
    std::sort(sorted.begin(), sorted.end());
    const size_t middle = sorted.size() / 2;
    // With an even count the two middle values are averaged: 3, 5, 8, 10 give 6.5.
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

void Figures::Report(double bareMs, double targetMs, double peakMb, double targetMb, double targetRatio) const {
    SetRowCounters(state_, MedianMs(), bareMs, targetMs, peakMb, targetMb, targetRatio);
}

void SetRowCounters(benchmark::State& state, double medianMs, double bareMs, double targetMs, double peakMb,
                    double targetMb, double targetRatio) {
    state.counters["median_ms"] = Rounded(medianMs);
    state.counters["bare_ms"] = Rounded(bareMs);
    // Rows with no bare figure get ratio 0 instead of a division by zero.
    state.counters["ratio"] = bareMs > 0 ? Rounded(medianMs / bareMs) : 0.0;
    state.counters["peak_MB"] = Rounded(peakMb);
    state.counters["target_ms"] = targetMs;
    state.counters["target_MB"] = targetMb;
    state.counters["target_ratio"] = targetRatio;
}

double PeakResidentMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

benchmark::internal::Benchmark* AddRow(const char* name, void (*function)(benchmark::State&),
                                       std::initializer_list<int> days, int iterations) {
    benchmark::internal::Benchmark* row = benchmark::RegisterBenchmark(name, function)->ArgName("days");
    for (int d : days)
        row->Arg(d);
    return row->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(iterations);
}

void Settle() {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
}
