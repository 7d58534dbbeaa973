#pragma once
// Where the pie's marks stand. Every slice has a mark, a zero slice too: the marks stand in two columns beside
// the pie, the right one for the slices of the right half and the left one for the left half, each mark as near
// its slice as the marks above and below it allow. Slices follow one another clockwise, so the marks keep that
// order: down the right column, then up the left one. A column with more marks than it holds hands its farthest
// marks over the top or the bottom of the pie to the other column. Connectors never cross the pie: an arm of 8 px
// out of the slice's rim, then along the column's line to the mark.

#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <vector>

// The pie as drawn: the top face, an ellipse around `centre`, and the side band `depth` deep below its front half.
// Angles are in degrees, clockwise from the back (the top of the picture), as the slices follow one another.
struct PieShape {
    QPointF centre;
    qreal rx = 0; // half the top face's width
    qreal ry = 0; // half its height
    qreal depth = 0;

    QRectF TopRect() const { return {centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry}; }
    // A point of the top face's rim.
    QPointF Top(double degrees) const;
    // The outer edge the eye sees at that angle: the top face's rim at the back, the side band's lower edge at the
    // front.
    QPointF Rim(double degrees) const;
};

struct PieMark {
    int point = 0;
    bool right = true;   // in the right column
    QPolygonF connector; // from the slice's rim to the mark's box
    QRectF box;
};

// The marks of each column, top to bottom, by point.
struct PieMarkColumns {
    std::vector<int> right;
    std::vector<int> left;
};

// Shares the marks out between the columns. `middles` are the slices' middle angles in slice order (never
// decreasing, from 0 to 360); `capacity` how many marks a column holds.
PieMarkColumns SharePieMarks(const std::vector<double>& middles, int capacity);

// The marks laid out, in point order: `widths` are their boxes' widths, `markHeight` the room of one mark in a
// column, `area` the band the columns stand in (its top and bottom), `arm` the length of the arm out of the rim.
std::vector<PieMark> LayOutPieMarks(const PieShape& pie, const std::vector<double>& middles,
                                    const PieMarkColumns& columns, const std::vector<qreal>& widths, qreal markHeight,
                                    const QRectF& area, qreal arm);
