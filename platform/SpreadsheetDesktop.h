#pragma once
// The desktop backend of the spreadsheet calls: cells are written as they come, every cell a text cell, with
// libxlsxwriter into a new .xlsx that, when the workbook is released, lands in a fresh temporary folder and is
// opened, detached, in the desktop's spreadsheet program.

#include "platform/Spreadsheet.h"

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

// A new .xlsx of text cells in its first worksheet, written row by row as the cells come (libxlsxwriter's
// constant-memory mode): a row goes to disk once a later row is started, so the workbook never holds more than one
// row of cells. Cells come row by row, in any column order within a row; a cell of a row already written raises a
// VError rather than being lost.
class XlsxTextSheet {
public:
    // Raises a VError when no workbook can be started.
    XlsxTextSheet();
    ~XlsxTextSheet();
    XlsxTextSheet(const XlsxTextSheet&) = delete;
    XlsxTextSheet& operator=(const XlsxTextSheet&) = delete;

    // Cell (row, column), 1-based, gets the text.
    void Write(int row, int column, const QString& text);
    // Writes the workbook to `path`, once; raises a VError with libxlsxwriter's reason when it cannot.
    void Save(const QString& path);

private:
    struct Book;
    std::unique_ptr<Book> book_;
};

class DesktopSpreadsheets : public SpreadsheetFactory {
public:
    // How a written workbook is opened; the default starts the program detached.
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
