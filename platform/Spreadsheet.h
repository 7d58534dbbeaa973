#pragma once
// The spreadsheet program, driven the way an automation client drives it: create the application, create a sheet
// object, add a workbook to the application's collection, make it visible, then put texts into cells of
// worksheet 1 one by one. Every call may fail with a VError. The desktop backend collects the cells and, once the
// last reference to the workbook is gone, writes a new .xlsx and opens it in the desktop's spreadsheet program.

#include "store/Seam.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What the export says when no spreadsheet program can show the workbook.
inline const QString kCannotOpenWorkbook = QStringLiteral("无法打开Xls文件，请确认已经安装EXCEL.");

class SheetCell {
public:
    virtual ~SheetCell() = default;
    virtual void SetValue(const QString& text) = 0; // cell Value := text
};

class Worksheet {
public:
    virtual ~Worksheet() = default;
    virtual std::shared_ptr<SheetCell> Cells(int row, int column) = 0; // 1-based
};

class Workbook {
public:
    virtual ~Workbook() = default;
    virtual std::shared_ptr<Worksheet> WorkSheets(int number) = 0; // 1-based
};

class WorkbookCollection {
public:
    virtual ~WorkbookCollection() = default;
    virtual std::shared_ptr<Workbook> Add() = 0;
};

class SpreadsheetApplication {
public:
    virtual ~SpreadsheetApplication() = default;
    virtual std::shared_ptr<WorkbookCollection> WorkBooks() = 0;
    virtual void SetVisible(bool visible) = 0;
};

// The sheet object of the second creation call; nothing is done with it.
class SheetObject {
public:
    virtual ~SheetObject() = default;
};

class SpreadsheetFactory {
public:
    virtual ~SpreadsheetFactory() = default;
    // Fail with a VError when no spreadsheet program can be started.
    virtual std::shared_ptr<SpreadsheetApplication> CreateApplication() = 0;
    virtual std::shared_ptr<SheetObject> CreateSheetObject() = 0;
};

// The factory the program uses: the desktop backend unless a test put another in place.
Replaceable<SpreadsheetFactory*>& TheSpreadsheetFactory();
SpreadsheetFactory& Spreadsheets();
