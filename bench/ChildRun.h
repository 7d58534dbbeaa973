#pragma once
// Measurements that need a process of their own: a cold start, and the highest memory of a whole session. The
// benchmark program starts itself again with one of these arguments and the ledger's folder.

#include <QByteArray>

#include <optional>

inline constexpr char kChildStartup[] = "--child-startup";
inline constexpr char kChildPeak[] = "--child-peak";
inline constexpr char kChildPeakExport[] = "--child-peak-export";

struct GeneratedLedger;

// Starts the benchmark program as a child over the ledger and returns its first output line, with the time it
// took to come in `elapsedMs`; nothing when the child printed nothing.
std::optional<QByteArray> RunChild(const char* mode, const GeneratedLedger& ledger, double& elapsedMs);

// Runs the child's part when the arguments ask for one and returns its exit code; -1 when this is no child run.
int RunChildIfAsked(int argc, char** argv);
