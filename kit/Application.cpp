#include "kit/Application.h"

#include "kit/Fonts.h"
#include "kit/QtBoxes.h"
#include "store/Un_function.h"

#include <QDialog>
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
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
    QApplication::setFont(SongFont(13));
    app.setQuitOnLastWindowClosed(true);

    static QtBoxPresenter qtBoxes;
    BoxPresenter* scripted = ScriptedRunPresenter();
    TheBoxPresenter().SetStandard(scripted ? scripted : &qtBoxes);
    // A modal loop that sees the request ends with Cancel.
    SetTerminationHook([] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
}
