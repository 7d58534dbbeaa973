#pragma once
// The desktop backend of the spreadsheet calls: cells are written as they come, every cell a text cell, into a new
// .xlsx (platform/XlsxPackage) that, when the workbook is released, lands in the user's cache folder and is then
// opened in the desktop's spreadsheet program. When that program cannot be started or fails at once, the export
// says it cannot open the workbook and offers to save it elsewhere.

#include "platform/Spreadsheet.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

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
// That folder, made private to the user when it is not there yet.
QString ExportsFolder();

// A new .xlsx of text cells in its first worksheet, written row by row as the cells come: a row goes to disk once a
// later row is started, so the workbook never holds more than one row of cells. Cells come row by row, in any
// column order within a row; a cell of a row already written raises a VError rather than being lost.
class XlsxTextSheet {
public:
    // Raises a VError when no workbook can be started. The file is made in a private folder inside
    // `stagingFolder` until it is saved.
    explicit XlsxTextSheet(const QString& stagingFolder = QDir::tempPath());
    ~XlsxTextSheet();
    XlsxTextSheet(const XlsxTextSheet&) = delete;
    XlsxTextSheet& operator=(const XlsxTextSheet&) = delete;

    // Cell (row, column), 1-based, gets the text.
    void Write(int row, int column, const QString& text);
    // Writes the workbook to `path`, once; raises a VError with the reason when it cannot.
    void Save(const QString& path);

private:
    struct Book;
    std::unique_ptr<Book> book_;
};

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
