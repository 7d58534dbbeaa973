#pragma once
// What every window shares: the connection routine, the process-wide values, the message boxes behind one
// seam, trimming, the date parameter and the guard that turns errors into the standard error box.

#include "store/VError.h"

#include <QDate>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

// The application title: task-bar label and caption of the standard error box.
QString ApplicationTitle();

// The running executable's directory, ending in "/". Tests point it at a temporary folder.
QString AppDir();
void SetAppDir(const QString& dir);

// Process-wide values.
QString& CurLogName();      // the logged-in account name
QString ConnectionString(); // the ledger file's path, built once by ConnectDatabase
bool DatabaseMissing();     // set by ConnectDatabase when the ledger file does not exist
void ResetProcessValues();  // tests only: back to the state at program start

// Builds the ledger path, checks the file and connects ADOCon; connection errors are swallowed here.
void ConnectDatabase();

// Termination request of the application: ends modal loops with Cancel and the main event loop.
void RequestTermination();
bool TerminationRequested();

// Text with every character of code 32 or less removed from both ends.
QString TrimText(const QString& text);

// The date parameter of every statement: the day at 00:00 built from its "yyyy-mm-dd" text, independent of the
// locale. Raises "'%s' is not a valid date" for a text that is no date.
QDate DateParam(const QString& isoText);
QString DateText(QDate date); // "yyyy-mm-dd"

// ---- Message boxes: one seam for every box the program shows ----
enum class BoxIcon { Information, Question, Error };

struct ShownBox {
    QString text;
    QString caption;
    BoxIcon icon;
    QMessageBox::StandardButtons buttons;
};

// Shows a modal box and returns the button pressed.
QMessageBox::StandardButton ShowBox(const QString& text, const QString& caption, BoxIcon icon,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// The notice box of all windows: text, caption "系统提示", information icon, OK.
void ShowPrompt(const QString& text);
// The question box: caption "系统提示", question icon, Yes and No; true only for Yes.
bool AskQuestion(const QString& text);
// The standard error box: the text with "." appended when its last character sorts after ".", the application
// title as caption, an error icon.
void ShowStandardError(const QString& text);
QString StandardErrorText(const QString& text);

// The save-file dialog behind the same seam; empty when the user cancels.
QString AskSaveFileName(const QStringList& nameFilters, const QString& defaultSuffix);

namespace BoxSeam {
// In scripted mode no box is shown: answers come from the queue (else OK for notices, No for questions) and
// every box is recorded. Tests switch it on; VANTORA_SCRIPTED_BOXES=yes,no,... does the same for a whole run
// and prints each box to standard output.
void SetScripted(bool on);
bool Scripted();
void QueueAnswer(QMessageBox::StandardButton answer);
void QueueFileName(const QString& name);
const QList<ShownBox>& History();
void ClearHistory();
} // namespace BoxSeam

// Runs an event handler's body; an error it raises ends it and is shown in the standard error box.
template <class F> void Guarded(F&& body) noexcept {
    try {
        body();
    } catch (const VError& e) {
        ShowStandardError(e.Text());
    } catch (const std::exception& e) {
        ShowStandardError(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowStandardError(QStringLiteral("Unknown error"));
    }
}
