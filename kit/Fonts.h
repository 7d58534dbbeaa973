#pragma once
// The window fonts, resolved to faces with simplified Chinese glyph forms.

#include <QFont>

// "宋体" at the given pixel height.
QFont SongFont(int pixelHeight, bool bold = false);
// The query window's sans ("MS Sans Serif" on Windows): DejaVu Sans, with Noto Sans CJK SC for Chinese.
QFont SansFont(int pixelHeight);
