#include "kit/Application.h"

#include "kit/Fonts.h"
#include "kit/QtBoxes.h"
#include "store/Un_function.h"

#include <QDialog>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Qt's own translations. Qt 6 asks for the file kinds of its file dialog ("Folder", "Drive", "Shortcut", ...)
// under a context of their own that the shipped Chinese catalogue does not know yet; it holds them under the file
// dialog's context, where Qt 5 asked.
class QtTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (text.isEmpty() && context && qstrcmp(context, "QAbstractFileIconProvider") == 0)
            text = QTranslator::translate("QFileDialog", sourceText, disambiguation, n);
        return text;
    }
};

} // namespace

bool VantoraApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    Guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void SetupApplication(QApplication& app) {
    // Inside Qt only: the process's own locale settings stay as they are, whatever the machine has installed.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto* translator = new QtTranslator(&app);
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
