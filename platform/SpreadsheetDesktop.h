#pragma once
// The desktop backend of the spreadsheet calls: cells are collected in memory and, when the workbook is released,
// written with libxlsxwriter as every cell a text cell into a new .xlsx in the user's cache folder, which is then
// opened in the desktop's spreadsheet program. When that program cannot be started or fails at once, the export
// says it cannot open the workbook and offers to save it elsewhere.

#include "platform/Spreadsheet.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <utility>

// A program that opens a workbook: the program and the arguments that come before the file's path.
struct SpreadsheetProgram {
    QString program;
    QStringList arguments;
};

// The desktop's spreadsheet program: the default application for the xlsx type (through xdg-open), else
// LibreOffice Calc, else Gnumeric; none when nothing is installed.
std::optional<SpreadsheetProgram> FindSpreadsheetProgram();

// A new, empty file for a workbook, with a name of its own ("export-<date>-<time>-XXXXXX.xlsx"), readable by the
// user alone, in QStandardPaths::CacheLocation + "/exports"; our workbooks there older than 7 days are removed
// first. Raises a VError when it cannot be made.
QString NewWorkbookPath();

// Writes the cells ((row, column) 1-based -> text) as text cells of the first worksheet; raises a VError with
// libxlsxwriter's reason when the file cannot be written.
void WriteXlsx(const QString& path, const std::map<std::pair<int, int>, QString>& cells);

class DesktopSpreadsheets : public SpreadsheetFactory {
public:
    // How a written workbook is opened. The default starts the program and watches its first 3 seconds, with the
    // event loop running; it raises a VError when the program cannot be started or ends with a failure in that
    // time. A program still running then keeps running when we end.
    using Opener = std::function<void(const SpreadsheetProgram& program, const QString& path)>;
    using Finder = std::function<std::optional<SpreadsheetProgram>()>;

    DesktopSpreadsheets();
    DesktopSpreadsheets(Finder finder, Opener opener);

    std::shared_ptr<SpreadsheetApplication> CreateApplication() override;
    std::shared_ptr<SheetObject> CreateSheetObject() override;

private:
    Finder finder_;
    Opener opener_;
};
