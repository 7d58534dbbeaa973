#pragma once
// The category catalogue: the 34 amount fields of a day, in the order every part of the program walks them.
// Everything per category (grid, check, save, list, sums, charts, export) is generated from this table.

#include <QString>

#include <array>

struct ExpenseCategory {
    int order;               // 1..34
    const char* column;      // column of tbl_record
    const char* labelUtf8;   // Chinese caption
    const char* edit;        // object name of the entry edit in the main window
    int gridColumn;          // 1..7; 0 for the other-amount (bottom line, left)
    int gridRow;             // 1..7 from the top; 0 for the other-amount
    int tabOrder;            // keyboard order inside the entry grid, 0 first
    const char* updateParam; // parameter name in the update statement
    const char* insertParam; // parameter name in the insert statement

    QString Label() const { return QString::fromUtf8(labelUtf8); }
    QString Column() const { return QString::fromLatin1(column); }
    QString Edit() const { return QString::fromLatin1(edit); }
};

inline constexpr int kCategoryCount = 34;
// The other-amount (last entry) is not examined by the check on saving.
inline constexpr int kCheckedCategoryCount = 33;

const std::array<ExpenseCategory, kCategoryCount>& Categories();

// The categories' column names as texts, made once: a listing reads them for every field of every row.
const std::array<QString, kCategoryCount>& CategoryColumns();
