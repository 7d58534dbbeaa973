#include "query/PieMarks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// How far a mark stands from the top and from the bottom of the pie, in degrees.
double FromTop(double degrees) {
    return std::min(degrees, 360.0 - degrees);
}
double FromBottom(double degrees) {
    return std::fabs(degrees - 180.0);
}

// Centre lines of marks `height` apart, in order, between `low` and `high`, as near the wished ones as that
// allows (in the least-squares sense): runs of marks that would overlap move as one block to the mean of their
// wishes.
std::vector<qreal> Spread(const std::vector<qreal>& wished, qreal height, qreal low, qreal high) {
    struct Block {
        size_t first;
        size_t count;
        qreal sum; // of the wished places, each less its distance from the block's first mark
        qreal top = 0;
    };
    auto place = [&](Block& b) {
        const qreal lowest = high - static_cast<qreal>(b.count - 1) * height;
        b.top = std::max(low, std::min(b.sum / static_cast<qreal>(b.count), lowest));
    };
    std::vector<Block> blocks;
    for (size_t k = 0; k < wished.size(); ++k) {
        blocks.push_back({k, 1, wished[k]});
        place(blocks.back());
        while (blocks.size() > 1) {
            Block& previous = blocks[blocks.size() - 2];
            const Block last = blocks.back();
            if (previous.top + static_cast<qreal>(previous.count) * height <= last.top)
                break;
            previous.sum += last.sum - static_cast<qreal>(last.count * (last.first - previous.first)) * height;
            previous.count += last.count;
            blocks.pop_back();
            place(previous);
        }
    }
    std::vector<qreal> places;
    for (const Block& b : blocks)
        for (size_t k = 0; k < b.count; ++k)
            places.push_back(b.top + static_cast<qreal>(k) * height);
    return places;
}

} // namespace

QPointF PieShape::Top(double degrees) const {
    const double a = Radians(degrees);
    return {centre.x() + rx * std::sin(a), centre.y() - ry * std::cos(a)};
}

QPointF PieShape::Rim(double degrees) const {
    const bool front = degrees > 90 && degrees < 270;
    return Top(degrees) + QPointF(0, front ? depth : 0);
}

PieMarkColumns SharePieMarks(const std::vector<double>& middles, int capacity) {
    const int n = static_cast<int>(middles.size());
    if (n == 0)
        return {};
    // The right column holds the slices [first, end) of the ring, the left one the rest; at first the right half.
    int first = 0;
    int end = static_cast<int>(std::count_if(middles.begin(), middles.end(), [](double m) { return m < 180; }));
    // When the columns cannot hold every mark between them, each takes its half.
    const int rightLimit = std::max(capacity, (n + 1) / 2);
    const int leftLimit = std::max(capacity, n - rightLimit);
    auto at = [&](int k) { return middles[static_cast<size_t>(((k % n) + n) % n)]; };
    // A mark changes columns over the top or the bottom of the pie, whichever it stands nearer.
    while (end - first > rightLimit) {
        if (FromTop(at(first)) <= FromBottom(at(end - 1)))
            ++first;
        else
            --end;
    }
    while (n - (end - first) > leftLimit) {
        if (FromTop(at(first - 1)) <= FromBottom(at(end)))
            --first;
        else
            ++end;
    }
    PieMarkColumns columns;
    for (int k = first; k < end; ++k)
        columns.right.push_back(((k % n) + n) % n);
    // The left column runs on clockwise from the right one's foot: up from its own foot.
    for (int k = first + n - 1; k >= end; --k)
        columns.left.push_back(((k % n) + n) % n);
    return columns;
}

std::vector<PieMark> LayOutPieMarks(const PieShape& pie, const std::vector<double>& middles,
                                    const PieMarkColumns& columns, const std::vector<qreal>& widths, qreal markHeight,
                                    const QRectF& area, qreal arm) {
    std::vector<PieMark> marks(middles.size());
    const qreal cx = pie.centre.x();
    auto layColumn = [&](const std::vector<int>& points, bool right) {
        const qreal side = right ? 1 : -1;
        std::vector<QPointF> edges;
        std::vector<QPointF> elbows;
        std::vector<qreal> wished;
        for (int p : points) {
            const double m = middles[static_cast<size_t>(p)];
            const QPointF edge = pie.Rim(m);
            const QPointF elbow = edge + arm * QPointF(std::sin(Radians(m)), -std::cos(Radians(m)));
            edges.push_back(edge);
            elbows.push_back(elbow);
            wished.push_back(elbow.y());
        }
        const std::vector<qreal> ys =
            Spread(wished, markHeight, area.top() + markHeight / 2, area.bottom() - markHeight / 2);
        // The column's line, where the connectors run up and down, and the near edge of its boxes.
        const qreal line = cx + side * (pie.rx + arm + 3);
        const qreal boxEdge = cx + side * (pie.rx + arm + 6);
        for (size_t k = 0; k < points.size(); ++k) {
            PieMark& mark = marks[static_cast<size_t>(points[k])];
            mark.point = points[k];
            mark.right = right;
            const QPointF elbow = elbows[k];
            QPolygonF route{edges[k], elbow};
            qreal level = elbow.y();
            // A mark handed over to the other column goes round the pie, above or below it.
            if ((elbow.x() - cx) * side < -0.5) {
                const double m = middles[static_cast<size_t>(points[k])];
                level = std::cos(Radians(m)) > 0 ? std::min(level, pie.centre.y() - pie.ry - arm)
                                                 : std::max(level, pie.centre.y() + pie.ry + pie.depth + arm);
                route << QPointF(elbow.x(), level);
            }
            const qreal y = ys[k];
            route << QPointF(line, level) << QPointF(line, y) << QPointF(boxEdge, y);
            mark.connector = route;
            const qreal w = widths[static_cast<size_t>(points[k])];
            mark.box = QRectF(right ? boxEdge : boxEdge - w, y - markHeight / 2, w, markHeight - 1);
        }
    };
    layColumn(columns.right, true);
    layColumn(columns.left, false);
    return marks;
}
