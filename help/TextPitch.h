#pragma once
// Multi-line labels laid out for "宋体" at 13 pixels put one line every 13 pixels; the faces that stand in for it
// have a taller line spacing of their own. These helpers keep the laid-out pitch and the label's place.

#include <QFont>
#include <QString>

class QLabel;

// The text as rich text whose lines follow each other every `pitch` pixels, blanks and line breaks kept.
QString FixedPitchHtml(const QString& text, const QFont& font, int pitch);

// Gives the label the text at that pitch and the laid-out rectangle, grown just enough that the last line's
// glyphs and the widest line are not cut off.
void PlaceFixedPitchText(QLabel* label, const QString& text, const QRect& place, int pitch = 13);
