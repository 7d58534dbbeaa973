#pragma once
// Copies of the ledger in the folder "backup" beside it, and the ledger's check at start-up.
//
// A copy is made with SQLite's online backup, so it is consistent while the ledger is open. It is written under a
// temporary name, owner-only from its first byte (the folder likewise), synced, and takes its name only when it is
// complete: a file with a backup's name is always a whole copy.

#include "store/Seam.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

// The folder of the backups: "backup/" beside the ledger, ending in "/".
QString BackupFolder();

// The local date and time the backups are named after. Tests set it.
Replaceable<std::function<QDateTime()>>& BackupClock();

// "vantora-YYYY-MM-DD.dll": the copy made at the first start of a day.
QString DailyBackupName(QDate day);
// "vantora-YYYY-MM-DD-HHMMSS-init.dll": the copy made before 系统初始化; never rotated away.
QString InitBackupName(const QDateTime& at);

inline constexpr int kDailyBackupsKept = 30;

// The newest backup by the date and time in its name, daily and -init copies alike (a daily copy counts as made at
// the start of its day); empty when there is none.
QString NewestBackup();

// Writes today's copy unless the folder holds one already, then keeps the newest daily copies. Returns the path
// written, empty when today's copy was there. Raises the user's text when the copy or the rotation fails.
QString WriteDailyBackup();

// Deletes the daily copies beyond the newest `keep`: regular files named exactly as a daily copy of a real date,
// and no other file.
void RotateDailyBackups(int keep = kDailyBackupsKept);

// The copy made before 系统初始化, returning its path. Raises when it cannot be made, and refuses a ledger opened
// read-only because it is damaged: its copy would pass for the newest good backup.
QString WriteInitBackup();

// PRAGMA quick_check on the open ledger: true when it reports "ok", false when it reports damage or the ledger is too
// damaged to be checked. Any other failure (the file busy) raises.
bool LedgerPassesQuickCheck();

// Start-up, after the data module has connected and before the login. A ledger that fails the check is reopened
// read-only, after one warning that names the newest backup and how to restore it; it gets no daily copy, which
// would rotate good copies away. A sound ledger gets its daily copy; a copy that fails shows one standard error box.
void CheckLedgerAtStart();

// The warning about a damaged ledger. `newest` is the newest backup's path, empty when there is none.
QString DamagedLedgerText(const QString& newest);
