#pragma once
// Scripted message boxes: while one lives, every box and save dialog is answered from what the test set in
// advance (else OK for notices, No for questions, no file name) and recorded. The session holds one.

#include "store/Boxes.h"

#include <QList>
#include <QQueue>
#include <QStringList>

class ScriptedBoxes : public BoxPresenter {
public:
    ScriptedBoxes();
    ~ScriptedBoxes() override;
    ScriptedBoxes(const ScriptedBoxes&) = delete;
    ScriptedBoxes& operator=(const ScriptedBoxes&) = delete;

    BoxAnswer Show(const ShownBox& box) override;
    QString AskSaveFileName(const SaveFileRequest& request) override;

    // One-shot answers, used in the order they were set.
    void SetNextAnswer(BoxAnswer answer);
    void SetNextFileName(const QString& name);

    const QList<ShownBox>& History() const { return history_; }
    QStringList Texts() const;
    const QList<SaveFileRequest>& SaveRequests() const { return saveRequests_; }
    // Forgets what was shown and any answers not yet used.
    void Clear();

private:
    Replaceable<BoxPresenter*>::Scope scope_;
    ScriptedBoxes* outer_;
    QQueue<BoxAnswer> answers_;
    QQueue<QString> fileNames_;
    QList<ShownBox> history_;
    QList<SaveFileRequest> saveRequests_;
};

// The scripted boxes in force: the innermost that lives.
ScriptedBoxes& Boxes();
