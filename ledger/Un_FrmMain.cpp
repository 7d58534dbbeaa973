#include "ledger/Un_FrmMain.h"

#include "app/Look.h"
#include "app/Settings.h"
#include "skin/TsSkinManager.h"
#include "store/Un_function.h"

TFrmMain* FrmMain = nullptr;

TFrmMain::TFrmMain(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Pavoline家庭理财通V1.0"));
    setFont(SongFont(13));
    FixOuterSize(this, 921, 585);
    sSkinManager1 = new TsSkinManager(this);
    sSkinManager1->setObjectName(QStringLiteral("sSkinManager1"));
    sSkinProvider1 = new TsSkinProvider(this);
    sSkinProvider1->setObjectName(QStringLiteral("sSkinProvider1"));
    CenterOnScreen(this);
    Guarded([this] { FormCreate(); });
}

void TFrmMain::FormCreate() {
    SelectSkin(*sSkinManager1);
}
