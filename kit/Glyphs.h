#pragma once
// Our own pictures, painted in code: the button glyphs and the login picture.

#include <QPixmap>

class QPainter;

enum class Glyph { Exit, Login, Save, Search, Ok };
QPixmap GlyphPixmap(Glyph glyph, int size = 16);

// An open ledger with a stack of coins, 151 x 173, with alpha.
QPixmap LoginPicture();
// The same picture painted onto any device at its own 151 x 173 scale.
void PaintLoginPicture(QPainter& painter);
inline constexpr int kLoginPictureWidth = 151;
inline constexpr int kLoginPictureHeight = 173;
