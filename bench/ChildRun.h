#pragma once
// Measurements that need a process of their own: a cold start, and the highest memory of a whole session. The
// benchmark program starts itself again with one of these arguments and the ledger's folder.

inline constexpr char kChildStartup[] = "--child-startup";
inline constexpr char kChildPeak[] = "--child-peak";

// Runs the child's part when the arguments ask for one and returns its exit code; -1 when this is no child run.
int RunChildIfAsked(int argc, char** argv);
