#pragma once
// Window sizes and places. Sizes are given as outer sizes of a classic frame (4-pixel borders, 23-pixel caption);
// the client area gets what is left, so control positions inside stay as laid out.

class QWidget;

inline constexpr int kFrameExtraWidth = 8;
inline constexpr int kFrameExtraHeight = 31;
void FixOuterSize(QWidget* window, int outerWidth, int outerHeight);
void AllowResizeFromOuterSize(QWidget* window, int outerWidth, int outerHeight);

void CenterOnScreen(QWidget* window);
void CenterOver(QWidget* window, const QWidget* over);
// Centres a window over the one that opened it: its parent's window, or for a window made without an owner the
// window active when it is made; the screen when there is neither.
void CenterOverOpener(QWidget* window);
