#pragma once
// Every box the program shows, and its save-file dialog, go through one presenter. The store declares it; the
// windows' library installs the real one where the application is set up, and tests put in one that answers in
// advance and records what was shown.

#include "store/Seam.h"
#include "store/VError.h"

#include <QList>
#include <QString>
#include <QStringList>

enum class BoxIcon { Information, Question, Warning, Error };
enum class BoxButtons { Ok, YesNo };
enum class BoxAnswer { Ok, Yes, No };

struct ShownBox {
    QString text;
    QString caption;
    BoxIcon icon;
    BoxButtons buttons;
};

struct SaveFileRequest {
    QString caption; // empty: the dialog's own
    QStringList nameFilters;
    QString defaultSuffix;
};

class BoxPresenter {
public:
    virtual ~BoxPresenter() = default;
    // Shows a modal box and returns the button pressed.
    virtual BoxAnswer Show(const ShownBox& box) = 0;
    // The save-file dialog; empty when the user cancels.
    virtual QString AskSaveFileName(const SaveFileRequest& request) = 0;
};

// The presenter in use. Without one installed, boxes are answered as if OK or No were pressed at once.
Replaceable<BoxPresenter*>& TheBoxPresenter();

// A presenter for a whole scripted run: VANTORA_SCRIPTED_BOXES=yes,no,ok,... answers the boxes in turn and every
// box is printed to standard output as "BOX<tab>icon<tab>caption<tab>text". Null when the variable is not set.
BoxPresenter* ScriptedRunPresenter();

// The caption of the notice and question boxes.
inline const QString kPromptCaption = QStringLiteral("系统提示");

BoxAnswer ShowBox(const QString& text, const QString& caption, BoxIcon icon, BoxButtons buttons = BoxButtons::Ok);
// The notice box of all windows: text, caption "系统提示", information icon, OK.
void ShowPrompt(const QString& text);
// The question box: caption "系统提示", question icon, Yes and No; true only for Yes.
bool AskQuestion(const QString& text);
// The standard error box: the text with "." appended when its last character sorts after "." (unless it ends
// in the full-width "。", "！" or "？"), the application title as caption, an error icon.
void ShowStandardError(const QString& text);
QString StandardErrorText(const QString& text);
QString AskSaveFileName(const SaveFileRequest& request);

// The application title: task-bar label and caption of the standard error box.
QString ApplicationTitle();

// Runs an event handler's body; an error it raises ends it and is shown in the standard error box.
template <class F> void Guarded(F&& body) noexcept {
    try {
        body();
    } catch (const VError& e) {
        ShowStandardError(e.Text());
    } catch (const std::exception& e) {
        ShowStandardError(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowStandardError(QStringLiteral("Unknown error"));
    }
}
