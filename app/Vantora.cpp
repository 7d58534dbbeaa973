// The program's start-up order, in one place at the top of the house.
#include "accounts/Un_FrmLogin.h"
#include "kit/Application.h"
#include "ledger/Un_FrmMain.h"
#include "skin/RunFolder.h"
#include "store/Backup.h"
#include "store/UDM.h"
#include "store/Un_function.h"

int RunVantora(QApplication& app) {
    // What killed runs left in the temp folder goes first, before this run unpacks its own skin.
    RunFolder::RemoveLeftovers();

    // The data module: its creation connects, or reports the missing ledger and requests termination.
    FrmDM = new TFrmDM(&app);
    Guarded([] { FrmDM->DataModuleCreate(); });
    // Before anyone logs in: a damaged ledger goes read-only with a warning, a sound one gets its daily copy.
    Guarded([] { CheckLedgerAtStart(); });

    FrmLogin = new TFrmLogin();
    const int result = TerminationRequested() ? QDialog::Rejected : FrmLogin->exec();
    if (result == QDialog::Accepted && !TerminationRequested()) {
        FrmMain = new TFrmMain();
        FrmMain->show();
        if (!TerminationRequested())
            app.exec();
    }

    // The application object frees its windows and the data module (closing the connection) at the end.
    delete FrmMain;
    FrmMain = nullptr;
    delete FrmLogin;
    FrmLogin = nullptr;
    delete FrmDM;
    return 0;
}
