/*
 * Lays out multi-line label text at a fixed pixel pitch, whatever line spacing the chosen face
 * has. FixedPitchHtml turns the pitch into a CSS line-height percentage of the font's own spacing.
 * PlaceFixedPitchText passes it the label's font and sizes the label from the same metrics, never
 * smaller than the rectangle it is given.
 */
#include "help/TextPitch.h"

#include <QFontMetrics>
#include <QLabel>

QString FixedPitchHtml(const QString& text, const QFont& font, int pitch) {
    // The result is a whole percent of the face's spacing: pitch 13 with a line spacing of 19
    // gives 1300 / 19 = 68%. The inner qMax keeps a zero spacing from dividing by zero, and the
    // outer one keeps the result at least 1%.
    const int percent = qMax(1, pitch * 100 / qMax(1, QFontMetrics(font).lineSpacing()));
    return QStringLiteral("<p style=\"margin:0; white-space:pre; line-height:%1%\">%2</p>")
        .arg(percent)
        .arg(text.toHtmlEscaped());
}

void PlaceFixedPitchText(QLabel* label, const QString& text, const QRect& place, int pitch) {
    const QFontMetrics metrics(label->font());
    const QStringList lines = text.split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString& line : lines)
        widest = qMax(widest, metrics.horizontalAdvance(line));
    label->setTextFormat(Qt::RichText);
    label->setText(FixedPitchHtml(text, label->font(), pitch));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Every line but the last takes one pitch, and the last takes its full spacing. Three lines at
    // 13 with a spacing of 19 give 2 × 13 + 19 = 45, which replaces a laid-out height of 39.
    const int height = qMax(place.height(), int(lines.size() - 1) * pitch + metrics.lineSpacing());
    // The width ends two pixels past the widest line; like the height, it only grows from the
    // rectangle given.
    label->setGeometry(place.x(), place.y(), qMax(place.width(), widest + 2), height);
}
