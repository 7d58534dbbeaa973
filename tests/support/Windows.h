#pragma once
// The main window as the tests open it.

#include "ledger/Un_FrmMain.h"

#include <QDate>

#include <memory>

// A shown main window, on `day` when one is given.
std::unique_ptr<TFrmMain> ShownMainWindow(QDate day = {});
