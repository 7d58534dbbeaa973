#pragma once
// The main window: one day of the ledger at a time.

#include <QMainWindow>

class TsSkinManager;
class TsSkinProvider;

class TFrmMain : public QMainWindow {
public:
    explicit TFrmMain(QWidget* parent = nullptr);

    void FormCreate();

    TsSkinManager* sSkinManager1 = nullptr;
    TsSkinProvider* sSkinProvider1 = nullptr;
};

extern TFrmMain* FrmMain;
