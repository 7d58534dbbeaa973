/*
 * Sends every message box and save-file question to whichever presenter TheBoxPresenter holds.
 * When none is installed, a silent presenter answers at once with each box's default button.
 * ShowPrompt, AskQuestion and ShowStandardError set caption, icon and buttons, and all end in
 * ShowBox. A scripted presenter, built once from an environment variable, prints each box to
 * standard output and answers from a queue of words.
 */
#include "store/Boxes.h"

#include <QByteArray>
#include <QQueue>

#include <cstdio>

namespace {

// The default button is OK for an OK box and No for a Yes/No box, so an unattended answer never
// confirms a question.
BoxAnswer DefaultAnswer(BoxButtons buttons) {
    return buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::No;
}

// Answers at once, as if the default button had been pressed: what a process without windows gets.
class SilentPresenter : public BoxPresenter {
public:
    BoxAnswer Show(const ShownBox& box) override { return DefaultAnswer(box.buttons); }
    QString AskSaveFileName(const SaveFileRequest&) override { return {}; }
};

const char* IconName(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Information:
        return "information";
    case BoxIcon::Question:
        return "question";
    case BoxIcon::Warning:
        return "warning";
    case BoxIcon::Error:
        return "error";
    }
    return "?";
}

class ScriptedRun : public BoxPresenter {
public:
    // Each word is trimmed and lower-cased. Words other than yes, no and ok are dropped rather
    // than queued: "yes, maybe ,OK" queues Yes, then Ok.
    explicit ScriptedRun(const QByteArray& script) {
        for (const QByteArray& word : script.split(',')) {
            const QByteArray w = word.trimmed().toLower();
            if (w == "yes")
                answers_.enqueue(BoxAnswer::Yes);
            else if (w == "no")
                answers_.enqueue(BoxAnswer::No);
            else if (w == "ok")
                answers_.enqueue(BoxAnswer::Ok);
        }
    }
    BoxAnswer Show(const ShownBox& box) override {
        std::printf("BOX\t%s\t%s\t%s\n", IconName(box.icon), box.caption.toUtf8().constData(),
                    box.text.toUtf8().constData());
        std::fflush(stdout);
        const BoxAnswer answer = answers_.isEmpty() ? DefaultAnswer(box.buttons) : answers_.dequeue();
        // An OK box takes only Ok, and a Yes/No box only Yes or No. A queued answer that does not
        // fit is still used up but replaced by the default, so a scripted "ok" for a question
        // gives No.
        const bool fits = box.buttons == BoxButtons::Ok ? answer == BoxAnswer::Ok : answer != BoxAnswer::Ok;
        return fits ? answer : DefaultAnswer(box.buttons);
    }
    QString AskSaveFileName(const SaveFileRequest&) override { return {}; }

private:
    QQueue<BoxAnswer> answers_;
};

} // namespace

Replaceable<BoxPresenter*>& TheBoxPresenter() {
    static SilentPresenter silent;
    static Replaceable<BoxPresenter*> presenter(&silent);
    return presenter;
}

BoxPresenter* ScriptedRunPresenter() {
    static ScriptedRun* run = [] {
        const QByteArray script = qgetenv("VANTORA_SCRIPTED_BOXES");
        // A variable that is set but empty still gives a presenter; its empty queue answers every
        // box with the default.
        return script.isNull() ? nullptr : new ScriptedRun(script);
    }();
    return run;
}

QString ApplicationTitle() {
    return QStringLiteral("Pavoline家庭理财通-Tobrinv1.0");
}

BoxAnswer ShowBox(const QString& text, const QString& caption, BoxIcon icon, BoxButtons buttons) {
    return TheBoxPresenter().Get()->Show({text, caption, icon, buttons});
}

void ShowPrompt(const QString& text) {
    ShowBox(text, kPromptCaption, BoxIcon::Information);
}

bool AskQuestion(const QString& text) {
    return ShowBox(text, kPromptCaption, BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes;
}

QString StandardErrorText(const QString& text) {
    if (text.isEmpty())
        return text;
    const QChar last = text.back();
    // A Chinese sentence that already ends ("。", "！", "？") gets no second, ASCII full stop.
    if (last == u'。' || last == u'！' || last == u'？')
        return text;
    // For example "abc" becomes "abc.", while "abc." and "Failed!" stay as they are, because '.'
    // and '!' do not sort after '.'.
    if (last > u'.')
        return text + u'.';
    return text;
}

void ShowStandardError(const QString& text) {
    ShowBox(StandardErrorText(text), ApplicationTitle(), BoxIcon::Error);
}

QString AskSaveFileName(const SaveFileRequest& request) {
    return TheBoxPresenter().Get()->AskSaveFileName(request);
}
