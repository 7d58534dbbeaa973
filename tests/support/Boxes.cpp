/*
 * ScriptedBoxes instances form a stack through Innermost. Each constructor installs itself as the
 * box presenter and as the innermost, remembering the previous one, and the destructor puts that
 * one back. Nested instances must therefore end in reverse order. Show and AskSaveFileName record
 * every request and consume the queued answers in order.
 */
#include "support/Boxes.h"

#include <QtGlobal>

namespace {
ScriptedBoxes*& Innermost() {
    static ScriptedBoxes* boxes = nullptr;
    return boxes;
}
} // namespace

ScriptedBoxes::ScriptedBoxes() : scope_(TheBoxPresenter().Replace(this)), outer_(Innermost()) {
    Innermost() = this;
}

ScriptedBoxes::~ScriptedBoxes() {
    Innermost() = outer_;
}

BoxAnswer ScriptedBoxes::Show(const ShownBox& box) {
    history_.append(box);
    // The fallback is OK for a box whose only button is OK, and No for any other box.
    const BoxAnswer fallback = box.buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::No;
    if (answers_.isEmpty())
        return fallback;
    const BoxAnswer answer = answers_.dequeue();
    // A queued answer the box cannot give, such as No for an OK-only box, is still used up but
    // replaced by the fallback.
    const bool fits = box.buttons == BoxButtons::Ok ? answer == BoxAnswer::Ok : answer != BoxAnswer::Ok;
    return fits ? answer : fallback;
}

QString ScriptedBoxes::AskSaveFileName(const SaveFileRequest& request) {
    saveRequests_.append(request);
    // With no queued name the dialog counts as cancelled and returns an empty string.
    return fileNames_.isEmpty() ? QString() : fileNames_.dequeue();
}

void ScriptedBoxes::SetNextAnswer(BoxAnswer answer) {
    answers_.enqueue(answer);
}

void ScriptedBoxes::SetNextFileName(const QString& name) {
    fileNames_.enqueue(name);
}

QStringList ScriptedBoxes::Texts() const {
    QStringList texts;
    for (const ShownBox& box : history_)
        texts << box.text;
    return texts;
}

void ScriptedBoxes::Clear() {
    history_.clear();
    saveRequests_.clear();
    answers_.clear();
    fileNames_.clear();
}

ScriptedBoxes& Boxes() {
    if (!Innermost())
        qFatal("No scripted boxes are in force: make a Session or a ScriptedBoxes first");
    return *Innermost();
}
