#pragma once
// The desktop backend of the spreadsheet calls: cells are collected in memory and, when the workbook is released,
// written with libxlsxwriter as every cell a text cell into a new .xlsx in a fresh temporary folder, which is then
// opened, detached, in the desktop's spreadsheet program.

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

// Writes the cells ((row, column) 1-based -> text) as text cells of the first worksheet; raises a VError with
// libxlsxwriter's reason when the file cannot be written.
void WriteXlsx(const QString& path, const std::map<std::pair<int, int>, QString>& cells);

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
