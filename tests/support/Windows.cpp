/*
 * Gives the caller ownership of a shown main window, its calendar moved to a valid day when one is
 * passed.
 */
#include "support/Windows.h"

#include "ledger/DayCalendar.h"

std::unique_ptr<TFrmMain> ShownMainWindow(QDate day) {
    auto w = std::make_unique<TFrmMain>();
    w->show();
    if (day.isValid())
        w->sMonthCalendar1->SetDate(day);
    return w;
}
