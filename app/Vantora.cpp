#include "app/Vantora.h"

#include "accounts/Un_FrmLogin.h"
#include "app/Look.h"
#include "ledger/Un_FrmMain.h"
#include "store/UDM.h"
#include "store/Un_function.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool VantoraApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    Guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void SetupApplication(QApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    // The window fonts name Windows faces; give them faces with simplified Chinese glyph forms.
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")});
    QFont::insertSubstitutions(QStringLiteral("SimSun"), {QStringLiteral("Noto Sans CJK SC")});
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Noto Sans CJK SC")});
    QApplication::setFont(SongFont(13));
    app.setQuitOnLastWindowClosed(true);
}

int RunVantora(QApplication& app) {
    // The data module: its creation connects, or reports the missing ledger and requests termination.
    FrmDM = new TFrmDM(&app);
    Guarded([] { FrmDM->DataModuleCreate(); });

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
