#include "query/CategoryChart.h"

#include "kit/Fonts.h"
#include "store/Catalogue.h"
#include "store/Numbers.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

namespace {

constexpr int kLegendGap = 8;        // between the plot and the legend, and the legend and the edge
constexpr qreal kTitleBand = 34;     // the title's room above the plot and the legend
constexpr qreal kBox = 9;            // colour box of a legend entry
constexpr qreal kPieArm = 8;         // mark connector of a pie slice
constexpr qreal kBarArm = 20;        // mark connector of a bar
constexpr qreal kPieSize = 0.62;     // the pie's width, of the plot area, leaving room for the marks around it
constexpr qreal kDepth = 0.15;       // of the chart's height: the side band of the pie, the depth of the bars' room
constexpr qreal kBarWidth = 0.7;     // of a bar's slot
constexpr double kAxisLimit = 1e300; // the axis stops well short of a double's limit
const qreal kTilt = std::numbers::sqrt2 / 2; // a circle seen from 45° above: its height to its width
const QColor kBarColour(0, 128, 0);
const QColor kMarkGround(255, 255, 225);
const QColor kMarkFrame(96, 96, 96);
const QColor kWallLine(160, 160, 160);

QFont LegendFont() {
    return SansFont(11);
}
QFont MarkFont(int pixels = 13) {
    return SongFont(pixels);
}

// A round step of about `x`: 1, 2 or 5 times a power of ten, the next one up when `up`, else the nearest.
double RoundStep(double x, bool up) {
    const double power = std::pow(10.0, std::floor(std::log10(x)));
    const double q = x / power;
    if (up)
        return (q <= 1 ? 1 : q <= 2 ? 2 : q <= 5 ? 5 : 10) * power;
    return (q < 1.5 ? 1 : q < 3 ? 2 : q < 7 ? 5 : 10) * power;
}

// The slices' far-to-near order: the back of the pie first, so that no far slice is drawn over a near one.
std::vector<size_t> BackToFront(const std::vector<CategoryChart::Slice>& slices) {
    std::vector<size_t> order(slices.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const double ma = slices[a].start + slices[a].span / 2;
        const double mb = slices[b].start + slices[b].span / 2;
        return std::fabs(ma - 180) > std::fabs(mb - 180);
    });
    return order;
}

} // namespace

const std::vector<QColor>& CategoryChart::PiePalette() {
    static const std::vector<QColor> palette{
        QColor(255, 0, 0),     QColor(0, 128, 0),     QColor(255, 255, 0), QColor(0, 0, 255),
        QColor(255, 255, 255), QColor(128, 128, 128), QColor(255, 0, 255), QColor(0, 128, 128),
        QColor(0, 0, 128),     QColor(128, 0, 0),     QColor(0, 255, 0),   QColor(128, 128, 0),
        QColor(128, 0, 128),   QColor(192, 192, 192), QColor(0, 255, 255), QColor(0, 0, 0)};
    return palette;
}

CategoryChart::CategoryChart(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    // Every pixel is drawn here; a skin's sheet has nothing to paint under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (const ExpenseCategory& c : Categories())
        labels_ << c.Label();
    values_.assign(static_cast<size_t>(labels_.size()), 0.0);
    const auto& palette = PiePalette();
    for (qsizetype i = 0; i < labels_.size(); ++i)
        slices_.push_back({palette[static_cast<size_t>(i) % palette.size()]});
    LoadPoints(values_);
}

void CategoryChart::SetTitle(const QString& title) {
    title_ = title;
    update();
}

void CategoryChart::LoadPoints(const std::vector<double>& values) {
    values_ = values;
    values_.resize(static_cast<size_t>(labels_.size()), 0.0);
    bool infinite = false;
    double largest = 0;
    double sum = 0;
    for (double v : values_) {
        if (std::isinf(v))
            infinite = true;
        else if (!std::isnan(v)) {
            largest = std::max(largest, std::fabs(v));
            sum += std::fabs(v);
        }
    }
    // Sizes in proportion to the values, the sum of them kept finite; when some value is beyond a double, the
    // infinite ones share the pie.
    const double scale = std::isfinite(sum) || largest == 0 ? 1.0 : 1.0 / largest;
    absoluteSum_ = 0;
    for (size_t i = 0; i < values_.size(); ++i) {
        const double v = values_[i];
        slices_[i].size = infinite ? (std::isinf(v) ? 1.0 : 0.0) : std::isnan(v) ? 0.0 : std::fabs(v) * scale;
        absoluteSum_ += slices_[i].size;
    }
    double start = 0;
    for (Slice& s : slices_) {
        s.start = start;
        s.span = absoluteSum_ > 0 ? 360.0 * s.size / absoluteSum_ : 0.0;
        start = std::min(360.0, start + s.span);
    }

    // The bar axis: head room above the tallest bar for its mark, the range finite, its ends round numbers.
    double low = 0;
    double high = 0;
    bool above = false;
    bool below = false;
    for (double v : values_) {
        if (std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
        above = above || v == std::numeric_limits<double>::infinity();
        below = below || v == -std::numeric_limits<double>::infinity();
    }
    const double top = std::min(high > 0 ? high * 1.3 : (low < 0 && !above ? 0.0 : 1.0), kAxisLimit);
    const double bottom = std::max(low < 0 ? low * 1.1 : (below ? -1.0 : 0.0), -kAxisLimit);
    // About five steps; at least 1, since the numbers are written whole (a range of 0 to 1 read 0, 0, 0, 1, 1).
    axisStep_ = std::max(1.0, RoundStep(RoundStep(top - bottom, true) / 4, false));
    axisMin_ = std::floor(bottom / axisStep_) * axisStep_;
    axisMax_ = std::ceil(top / axisStep_) * axisStep_;
    barHeights_.assign(values_.size(), 0.0);
    for (size_t i = 0; i < values_.size(); ++i)
        barHeights_[i] = std::isnan(values_[i]) ? 0.0 : std::clamp(values_[i], axisMin_, axisMax_);

    laidOut_ = QSize();
    update();
}

QString CategoryChart::MarkText(int point) const {
    if (kind_ == Kind::Bar)
        return Label(point);
    return Label(point) + u' ' + FormatPercent(SliceShare(slices_[static_cast<size_t>(point)].size, absoluteSum_));
}

QString CategoryChart::LegendText(int point) const {
    return FormatGroupedBounded(Value(point)) + u' ' + Label(point);
}

QColor CategoryChart::PointColour(int point) const {
    return kind_ == Kind::Bar ? kBarColour : slices_[static_cast<size_t>(point)].colour;
}

void CategoryChart::SetAxisLabelColour(const QColor& colour) {
    axisInk_ = colour;
    update();
}

QRectF CategoryChart::LegendArea() const {
    LayOut();
    return legendRect_;
}

qreal CategoryChart::LegendColumnWidth() const {
    LayOut();
    return legendColumnWidth_;
}

QRectF CategoryChart::PlotArea() const {
    LayOut();
    return plot_;
}

PieShape CategoryChart::Shape() const {
    LayOut();
    return shape_;
}

const std::vector<PieMark>& CategoryChart::Marks() const {
    LayOut();
    return marks_;
}

QRectF CategoryChart::BarFront(int point) const {
    LayOut();
    const qreal slot = front_.width() / PointCount();
    const double h = barHeights_[static_cast<size_t>(point)];
    const qreal top = BarY(std::max(0.0, h));
    const qreal bottom = BarY(std::min(0.0, h));
    return {front_.left() + slot * (point + (1 - kBarWidth) / 2), top, slot * kBarWidth, bottom - top};
}

qreal CategoryChart::BarY(double value) const {
    // In two steps, so that no difference of two huge values leaves a double's range.
    const double share = value / (axisMax_ - axisMin_) - axisMin_ / (axisMax_ - axisMin_);
    return front_.bottom() - share * front_.height();
}

void CategoryChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    laidOut_ = QSize();
}

void CategoryChart::LayOut() const {
    if (laidOut_ == size())
        return;
    laidOut_ = size();
    depth_ = kDepth * height();
    LayOutLegend();
    plot_ = QRectF(QPointF(kind_ == Kind::Pie ? 10 : 4, kTitleBand),
                   QPointF(std::max<qreal>(legendRect_.left() - kLegendGap, kind_ == Kind::Pie ? 10 : 4),
                           std::max<qreal>(height() - kLegendGap, kTitleBand)));
    if (kind_ == Kind::Pie)
        LayOutPie();
    else
        LayOutBars();
}

void CategoryChart::LayOutLegend() const {
    const QFontMetricsF fm(LegendFont());
    legendRowHeight_ = std::ceil(fm.height()) + 1;
    qreal textWidth = 0;
    for (int i = 0; i < PointCount(); ++i)
        textWidth = std::max(textWidth, fm.horizontalAdvance(LegendText(i)));
    legendColumnWidth_ = std::ceil(kBox + 5 + textWidth + 8);

    // As few columns as the height allows, so every entry shows.
    const qreal available = std::max<qreal>(height() - kTitleBand - kLegendGap, legendRowHeight_);
    const int perColumn = std::max(1, static_cast<int>((available - 8) / legendRowHeight_));
    const int columns = (PointCount() + perColumn - 1) / perColumn;
    legendRows_ = (PointCount() + columns - 1) / columns;

    const qreal w = columns * legendColumnWidth_ + 6;
    const qreal h = legendRows_ * legendRowHeight_ + 8;
    legendRect_ = QRectF(width() - kLegendGap - w, kTitleBand + std::max<qreal>(0, (available - h) / 2), w, h);
}

void CategoryChart::LayOutPie() const {
    std::vector<double> middles;
    for (const Slice& s : slices_)
        middles.push_back(s.start + s.span / 2);
    // Nothing spent: every slice stands at the back of the pie, the first half of them where the pie begins and
    // the second half where it ends, so that the marks read clockwise as ever.
    if (absoluteSum_ == 0)
        for (size_t i = middles.size() / 2; i < middles.size(); ++i)
            middles[i] = 360;

    // The mark font shrinks while the two columns beside the pie cannot hold every mark.
    PieMarkColumns columns;
    qreal markHeight = 0;
    for (markPixels_ = 13;; --markPixels_) {
        markHeight = std::ceil(QFontMetricsF(MarkFont(markPixels_)).height()) + 1;
        const int capacity = static_cast<int>(plot_.height() / markHeight);
        columns = SharePieMarks(middles, capacity);
        if (markPixels_ == 9 || static_cast<int>(std::max(columns.left.size(), columns.right.size())) <= capacity)
            break;
    }
    const QFontMetricsF fm(MarkFont(markPixels_));
    std::vector<qreal> widths;
    qreal widest = 0;
    for (int i = 0; i < PointCount(); ++i) {
        widths.push_back(std::ceil(fm.horizontalAdvance(MarkText(i))) + 6);
        widest = std::max(widest, widths.back());
    }

    // As wide as the plot area's share allows, with the marks' columns beside it and its side band below it.
    const qreal room = kPieArm + 6 + widest;
    qreal rx = kPieSize * std::min(plot_.width(), plot_.height()) / 2;
    rx = std::min(rx, plot_.width() / 2 - room);
    rx = std::min(rx, (plot_.height() - depth_ - 2 * (kPieArm + 2)) / (2 * kTilt));
    rx = std::max<qreal>(rx, 0);
    shape_ = PieShape{QPointF(plot_.center().x(), plot_.center().y() - depth_ / 2), rx, rx * kTilt, depth_};
    marks_ = LayOutPieMarks(shape_, middles, columns, widths, markHeight, plot_, kPieArm);
}

void CategoryChart::LayOutBars() const {
    back_ = QPointF(depth_ * kTilt, -depth_ * kTilt);
    const QFontMetricsF fm(LegendFont());
    labelWidth_ = 0;
    for (int k = 0; k < AxisTicks(); ++k)
        labelWidth_ = std::max(labelWidth_, fm.horizontalAdvance(AxisText(AxisTick(k))));
    const qreal line = std::ceil(fm.height());
    front_ = QRectF(QPointF(plot_.left() + std::ceil(labelWidth_) + 10, plot_.top() - back_.y() + line / 2),
                    QPointF(plot_.right() - back_.x(), plot_.bottom() - line / 2));
    if (front_.width() < 0)
        front_.setWidth(0);
    if (front_.height() < 0)
        front_.setHeight(0);
}

int CategoryChart::AxisTicks() const {
    return static_cast<int>(std::llround((axisMax_ - axisMin_) / axisStep_)) + 1;
}

QString CategoryChart::AxisText(double value) const {
    // Whole numbers while they stay short; beyond, three figures and an exponent.
    const bool whole = std::max(std::fabs(axisMin_), std::fabs(axisMax_)) < 1e15;
    return QString::asprintf(whole ? "%.0f" : "%.2e", value);
}

void CategoryChart::paintEvent(QPaintEvent*) {
    LayOut();
    QPainter painter(this);
    DrawGround(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    if (kind_ == Kind::Pie) {
        DrawPie(painter);
        DrawPieMarks(painter);
    } else {
        DrawBars(painter);
        DrawBarMarks(painter);
    }
    DrawTitle(painter);
    DrawLegend(painter);
}

void CategoryChart::DrawGround(QPainter& painter) const {
    if (ground_.size() != size()) {
        ground_ = QImage(size(), QImage::Format_RGB32);
        QPainter p(&ground_);
        // White in the middle, darkening only near the corners, so titles, marks and axis labels stay readable.
        QRadialGradient ground(0.5, 0.5, 0.7072);
        ground.setCoordinateMode(QGradient::ObjectBoundingMode);
        ground.setColorAt(0, Qt::white);
        ground.setColorAt(0.6, QColor(205, 205, 225));
        ground.setColorAt(1, QColor(0, 0, 64));
        p.fillRect(ground_.rect(), ground);
    }
    painter.drawImage(0, 0, ground_);
}

void CategoryChart::DrawTitle(QPainter& painter) const {
    painter.setFont(SongFont(13));
    painter.setPen(QColor(0, 0, 255));
    painter.drawText(QRectF(plot_.left(), 0, plot_.width(), kTitleBand - 4), Qt::AlignCenter, title_);
}

void CategoryChart::DrawLegend(QPainter& painter) const {
    painter.setPen(QColor(128, 128, 128));
    painter.setBrush(Qt::white);
    painter.drawRect(legendRect_);
    painter.setFont(LegendFont());
    for (int i = 0; i < PointCount(); ++i) {
        const int column = i / legendRows_;
        const int row = i % legendRows_;
        const qreal x = legendRect_.left() + 4 + column * legendColumnWidth_;
        const qreal y = legendRect_.top() + 4 + row * legendRowHeight_;
        const QRectF box(x, y + (legendRowHeight_ - kBox) / 2, kBox, kBox);
        painter.setPen(Qt::black);
        painter.setBrush(PointColour(i));
        painter.drawRect(box);
        painter.drawText(QRectF(x + kBox + 5, y, legendColumnWidth_ - kBox - 5, legendRowHeight_),
                         Qt::AlignLeft | Qt::AlignVCenter, LegendText(i));
    }
}

void CategoryChart::DrawPie(QPainter& painter) const {
    const QRectF top = shape_.TopRect();
    const QRectF bottom = top.translated(0, shape_.depth);
    painter.setPen(QPen(Qt::black, 1));
    if (absoluteSum_ == 0) {
        // Nothing spent: the disc's outline alone, for the marks to point at.
        painter.setPen(QPen(QColor(128, 128, 128), 1));
        painter.setBrush(Qt::NoBrush);
        QPainterPath band(top.center() + QPointF(top.width() / 2, 0));
        band.arcTo(top, 0, -180);
        band.lineTo(bottom.left(), bottom.center().y());
        band.arcTo(bottom, 180, 180);
        band.closeSubpath();
        painter.drawPath(band);
        painter.drawEllipse(top);
        return;
    }
    for (size_t i : BackToFront(slices_)) {
        const Slice& s = slices_[i];
        if (s.span <= 0)
            continue;
        // The side band: the part of the slice in the front half, where the eye sees the disc's edge.
        const double from = std::max(s.start, 90.0);
        const double to = std::min(s.start + s.span, 270.0);
        if (to > from) {
            QPainterPath side(shape_.Top(from));
            side.arcTo(top, 90 - from, -(to - from));
            side.lineTo(shape_.Top(to) + QPointF(0, shape_.depth));
            side.arcTo(bottom, 90 - to, to - from);
            side.closeSubpath();
            painter.setBrush(s.colour.darker(150));
            painter.drawPath(side);
        }
        QPainterPath face(top.center());
        face.arcTo(top, 90 - s.start, -s.span);
        face.closeSubpath();
        painter.setBrush(s.colour);
        painter.drawPath(face);
    }
}

void CategoryChart::DrawPieMarks(QPainter& painter) const {
    painter.setFont(MarkFont(markPixels_));
    for (const PieMark& m : marks_) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(m.connector);
        painter.setBrush(kMarkGround);
        painter.setPen(kMarkFrame);
        painter.drawRect(m.box);
        painter.setPen(Qt::black);
        painter.drawText(m.box, Qt::AlignCenter, MarkText(m.point));
    }
}

void CategoryChart::DrawAxis(QPainter& painter) const {
    const QFontMetricsF fm(LegendFont());
    const qreal line = std::ceil(fm.height());
    // The numbers stand left of the walls, where the chart's ground turns dark towards the corners; a white
    // ground under them keeps them readable.
    painter.fillRect(QRectF(QPointF(0, front_.top() - line), QPointF(front_.left(), front_.bottom() + line)),
                     Qt::white);
    painter.setFont(LegendFont());
    for (int k = 0; k < AxisTicks(); ++k) {
        const double v = AxisTick(k);
        const qreal y = BarY(v);
        painter.setPen(QPen(QColor(96, 96, 96), 1));
        painter.drawLine(QPointF(front_.left() - 5, y), QPointF(front_.left(), y));
        painter.setPen(axisInk_);
        painter.drawText(QRectF(0, y - line / 2, front_.left() - 7, line), Qt::AlignRight | Qt::AlignVCenter,
                         AxisText(v));
    }
    painter.setPen(QPen(QColor(96, 96, 96), 1));
    painter.drawLine(front_.topLeft(), front_.bottomLeft());
}

void CategoryChart::DrawBars(QPainter& painter) const {
    DrawAxis(painter);
    const QPointF d = back_;
    // The left wall and the back wall, white, and the floor under the bars.
    painter.setPen(QPen(kWallLine, 1));
    painter.setBrush(Qt::white);
    painter.drawPolygon(
        QPolygonF({front_.topLeft(), front_.topLeft() + d, front_.bottomLeft() + d, front_.bottomLeft()}));
    painter.drawRect(front_.translated(d));
    painter.setBrush(QColor(222, 222, 222));
    painter.drawPolygon(
        QPolygonF({front_.bottomLeft(), front_.bottomRight(), front_.bottomRight() + d, front_.bottomLeft() + d}));
    // The grid on the walls, at every number of the axis.
    painter.setPen(QPen(QColor(210, 210, 210), 1));
    for (int k = 1; k < AxisTicks(); ++k) {
        const QPointF at(front_.left(), BarY(AxisTick(k)));
        painter.drawPolyline(QPolygonF({at, at + d, QPointF(front_.right(), at.y()) + d}));
    }
    // Left to right: a bar stands before the side of the bar on its left.
    const QColor outline = kBarColour.darker(130);
    for (int i = 0; i < PointCount(); ++i) {
        const QRectF f = BarFront(i);
        if (f.height() <= 0)
            continue;
        painter.setPen(QPen(outline, 1));
        painter.setBrush(kBarColour.darker(140));
        painter.drawPolygon(QPolygonF({f.topRight(), f.topRight() + d, f.bottomRight() + d, f.bottomRight()}));
        painter.setBrush(kBarColour.lighter(140));
        painter.drawPolygon(QPolygonF({f.topLeft(), f.topRight(), f.topRight() + d, f.topLeft() + d}));
        painter.setBrush(kBarColour);
        painter.drawRect(f);
    }
}

void CategoryChart::DrawBarMarks(QPainter& painter) const {
    const QFontMetricsF fm(MarkFont());
    painter.setFont(MarkFont());
    const qreal charHeight = std::ceil(fm.height());
    const qreal slot = front_.width() / PointCount();
    for (int i = 0; i < PointCount(); ++i) {
        const QPointF top(front_.left() + slot * (i + 0.5), BarY(std::max(0.0, barHeights_[static_cast<size_t>(i)])));
        const QPointF tip = top - QPointF(0, kBarArm);
        painter.setPen(QPen(kMarkFrame, 1));
        painter.drawLine(top, tip);
        // The label stands upright, one character under the other, so neighbouring marks never overlap.
        const QString text = MarkText(i);
        const qreal w = std::min(fm.horizontalAdvance(QChar(0x4E2D)) + 4, slot);
        const QRectF box(tip.x() - w / 2, tip.y() - charHeight * text.size() - 2, w, charHeight * text.size() + 2);
        painter.setBrush(kMarkGround);
        painter.drawRect(box);
        painter.setPen(Qt::black);
        for (qsizetype k = 0; k < text.size(); ++k)
            painter.drawText(QRectF(box.left(), box.top() + 1 + k * charHeight, w, charHeight), Qt::AlignCenter,
                             text.mid(k, 1));
    }
}
