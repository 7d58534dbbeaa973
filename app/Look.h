#pragma once
// Window geometry and fonts shared by every window.

#include <QFont>
#include <QPixmap>
#include <QWidget>

// Window sizes are given as outer sizes of a classic frame (4-pixel borders, 23-pixel caption); the client area
// gets what is left, so control positions inside stay as laid out.
inline constexpr int kFrameExtraWidth = 8;
inline constexpr int kFrameExtraHeight = 31;
void FixOuterSize(QWidget* window, int outerWidth, int outerHeight);
void AllowResizeFromOuterSize(QWidget* window, int outerWidth, int outerHeight);
void CenterOnScreen(QWidget* window);
void CenterOver(QWidget* window, const QWidget* over);

// "宋体" at the given pixel height, resolved to a simplified Chinese face.
QFont SongFont(int pixelHeight, bool bold = false);
// The query window's "MS Sans Serif", resolved to a face that shows Chinese.
QFont SansFont(int pixelHeight);

// Our own pictures, drawn in code.
enum class Glyph { Exit, Login, Save, Search, Ok };
QPixmap GlyphPixmap(Glyph glyph, int size = 16);
QPixmap LoginPicture(); // 151 x 173, with alpha
