/*
 * Paints the button glyphs and the login picture with QPainter instead of loading image files.
 * GlyphPixmap draws one of the Glyph shapes on a transparent square, with every coordinate a
 * fraction of the side so that any size scales alike. LoginPicture makes a transparent pixmap of
 * the fixed login size and hands its painter to PaintLoginPicture. PaintLoginPicture can also be
 * used with any other painter.
 */
#include "kit/Glyphs.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QPixmap GlyphPixmap(Glyph glyph, int size) {
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined, so it is cleared to transparent before anything is
    // drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // The cases cover the five enumerators; a value outside them leaves the transparent square
    // unpainted.
    switch (glyph) {
    case Glyph::Exit: { // a door with an arrow leaving it
        p.setPen(QPen(QColor(120, 70, 30), 1));
        p.setBrush(QColor(190, 130, 70));
        p.drawRect(QRectF(s * 0.15, s * 0.1, s * 0.45, s * 0.8));
        // The pen width is an eighth of the side, which is 2 pixels at the default size of 16.
        p.setPen(QPen(QColor(200, 30, 30), s / 8, Qt::SolidLine, Qt::RoundCap));
        // At size 16 the shaft runs from (7.2, 8) to (14.72, 8), and both head strokes meet it at
        // that tip.
        p.drawLine(QPointF(s * 0.45, s * 0.5), QPointF(s * 0.92, s * 0.5));
        p.drawLine(QPointF(s * 0.75, s * 0.33), QPointF(s * 0.92, s * 0.5));
        p.drawLine(QPointF(s * 0.75, s * 0.67), QPointF(s * 0.92, s * 0.5));
        break;
    }
    case Glyph::Login: { // a key
        p.setPen(QPen(QColor(150, 110, 0), s / 9));
        p.setBrush(QColor(240, 200, 40));
        p.drawEllipse(QRectF(s * 0.08, s * 0.3, s * 0.4, s * 0.4));
        p.drawLine(QPointF(s * 0.48, s * 0.5), QPointF(s * 0.92, s * 0.5));
        p.drawLine(QPointF(s * 0.8, s * 0.5), QPointF(s * 0.8, s * 0.72));
        p.drawLine(QPointF(s * 0.66, s * 0.5), QPointF(s * 0.66, s * 0.66));
        break;
    }
    case Glyph::Save: { // a floppy disk
        p.setPen(QPen(QColor(20, 50, 120), 1));
        p.setBrush(QColor(60, 110, 200));
        // The corner radius stays 1.5 pixels at every size; only the rectangle scales.
        p.drawRoundedRect(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.25, s * 0.12, s * 0.5, s * 0.3));
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(QRectF(s * 0.28, s * 0.58, s * 0.44, s * 0.3));
        break;
    }
    case Glyph::Search: { // a magnifier
        p.setPen(QPen(QColor(40, 40, 40), s / 8, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(QColor(180, 220, 250));
        p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.55, s * 0.55));
        p.drawLine(QPointF(s * 0.58, s * 0.58), QPointF(s * 0.9, s * 0.9));
        break;
    }
    case Glyph::Ok: { // a tick
        p.setPen(QPen(QColor(20, 140, 40), s / 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath path;
        path.moveTo(s * 0.12, s * 0.55);
        path.lineTo(s * 0.4, s * 0.82);
        path.lineTo(s * 0.88, s * 0.2);
        p.drawPath(path);
        break;
    }
    }
    return pixmap;
}

QPixmap LoginPicture() {
    QPixmap pixmap(kLoginPictureWidth, kLoginPictureHeight);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    PaintLoginPicture(painter);
    return pixmap;
}

void PaintLoginPicture(QPainter& p) {
    // An open ledger with a stack of coins, on a transparent ground.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient cover(0, 20, 151, 150);
    cover.setColorAt(0, QColor(46, 125, 80));
    cover.setColorAt(1, QColor(20, 80, 50));
    p.setPen(Qt::NoPen);
    p.setBrush(cover);
    p.drawRoundedRect(QRectF(8, 20, 128, 118), 8, 8);
    p.setBrush(QColor(250, 248, 235));
    p.drawRect(QRectF(16, 28, 54, 102));
    p.drawRect(QRectF(74, 28, 54, 102));
    p.setPen(QPen(QColor(170, 190, 210), 1));
    // Ruled lines run every 10 pixels from y 42 to y 122, giving nine on each page.
    for (int y = 42; y < 126; y += 10) {
        p.drawLine(QPointF(22, y), QPointF(64, y));
        p.drawLine(QPointF(80, y), QPointF(122, y));
    }
    p.setPen(QPen(QColor(200, 60, 60), 1.5));
    p.drawLine(QPointF(30, 32), QPointF(30, 126));
    p.drawLine(QPointF(88, 32), QPointF(88, 126));

    // Each coin is drawn 7 pixels above the previous one, with tops at 140, 133, 126 and 119, so
    // later coins cover earlier ones. The lowest coin reaches y 160, inside the 173-pixel height.
    for (int i = 0; i < 4; ++i) {
        const QRectF coin(84, 140 - i * 7, 56, 20);
        p.setPen(QPen(QColor(150, 100, 0), 1.5));
        p.setBrush(QColor(245, 195, 50));
        p.drawEllipse(coin);
    }
    p.setPen(QPen(QColor(150, 100, 0), 2));
    p.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9, QFont::Bold));
    // The currency sign is drawn in the top coin's rectangle, which starts at y 119.
    p.drawText(QRectF(84, 119, 56, 20), Qt::AlignCenter, QStringLiteral("\u00A5"));
    p.restore();
}
