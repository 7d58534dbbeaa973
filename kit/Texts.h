#pragma once
// The fixed texts that more than one window shows. (The caption of the notice and question boxes, "系统提示",
// lives with the boxes in store/Boxes.h.)

#include <QString>

// Asked by every way out of the program.
inline const QString kExitQuestion = QStringLiteral("确定要退出系统吗?");
// The caption of every window's exit or close button.
inline const QString kExitCaption = QStringLiteral("退出");
// The style of a password edit: every character shows as "*".
inline const QString kPasswordStarsSheet = QStringLiteral("lineedit-password-character: 42;");
