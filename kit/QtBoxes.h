#pragma once
// The real boxes and save dialog: Qt's message boxes and file dialog over the active window.

#include "store/Boxes.h"

class QtBoxPresenter : public BoxPresenter {
public:
    BoxAnswer Show(const ShownBox& box) override;
    QString AskSaveFileName(const SaveFileRequest& request) override;
};
