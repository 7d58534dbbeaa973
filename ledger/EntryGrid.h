#pragma once
// The entry grid of the main window, built from the category catalogue: one edit and one label per category at
// its grid place, in the catalogue's keyboard order.

#include "store/Catalogue.h"

#include <QString>

#include <array>

class QLineEdit;
class QWidget;

inline constexpr int kAmountEntryLimit = 8;

struct EntryGrid {
    std::array<QLineEdit*, kCategoryCount> edits{}; // catalogue order

    // Creates the 34 edits and labels inside `box` and chains them by their tab order.
    void Build(QWidget* box);
    // The last edit in the keyboard order, after which the remark follows.
    QLineEdit* LastInTabOrder() const;
};

// Writes a text into an amount edit as the program does: the entry limit binds only typing and pasting, so a
// longer stored amount is shown whole.
void SetAmountText(QLineEdit* edit, const QString& text);
