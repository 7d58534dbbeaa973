#pragma once
// What every window shares: the process-wide values, the way out of the program, trimming and the date
// parameter; with the message boxes and the program's folder, which have units of their own.

#include "store/AppDir.h"
#include "store/Boxes.h"
#include "store/VError.h"

#include <QDate>
#include <QString>

#include <functional>

// Process-wide values.
QString& CurLogName();       // the logged-in account name
QString& ConnectionString(); // the ledger file's path, built once by ConnectDatabase
bool& DatabaseMissing();     // set by ConnectDatabase when the ledger file does not exist
void ResetProcessValues();   // tests only: back to the state at program start

// Termination request of the application: ends the main event loop, and through the hook the windows' library
// installs, any modal loop with Cancel.
void RequestTermination();
bool TerminationRequested();
void SetTerminationHook(std::function<void()> hook);

// Text with every character of code 32 or less removed from both ends.
QString TrimText(const QString& text);

// The date parameter of every statement: the day at 00:00 built from its "yyyy-mm-dd" text, independent of the
// locale. Raises "'%s' is not a valid date" for a text that is no date.
QDate DateParam(const QString& isoText);
QString DateText(QDate date); // "yyyy-mm-dd"
