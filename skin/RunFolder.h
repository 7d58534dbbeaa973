#pragma once
// The folder a run of the program unpacks its packed skin into: in the temp folder, private to the user (0700),
// named after the process ("vantora-skin-<pid>-XXXXXX"), locked for as long as the process lives and removed when
// it ends normally. A run that was killed leaves its folder behind; the next start removes it.

#include <QString>

namespace RunFolder {

inline constexpr char kPrefix[] = "vantora-skin-";

// The folder of this run, ending in "/", made on first use; raises a VError when it cannot be made.
QString Path();

// Whether this run has made its folder.
bool Exists();

// Removes the folders that earlier runs left in the temp folder: only names of our own pattern, only folders
// (not links) owned by this user, and only when no running process holds them (their lock is free, or, without
// a lock file, the process named in them is gone). Never this run's own. Returns how many were removed.
int RemoveLeftovers();

} // namespace RunFolder
