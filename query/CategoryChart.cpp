#include "query/CategoryChart.h"

#include "kit/Fonts.h"
#include "store/Catalogue.h"
#include "store/Numbers.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QGraphicsLayout>
#include <QGraphicsRectItem>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QRadialGradient>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr int kLegendGap = 8;    // between the plot and the legend, and the legend and the edge
constexpr qreal kBox = 9;        // colour box of a legend entry
constexpr qreal kPieArm = 8;     // mark connector of a pie slice
constexpr qreal kBarArm = 20;    // mark connector of a bar
constexpr qreal kPieSize = 0.62; // of the plot area, leaving room for the marks around it
const QColor kBarColour(0, 128, 0);

QFont LegendFont() {
    return SansFont(11);
}
QFont MarkFont() {
    return SongFont(13);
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

CategoryChart::CategoryChart(Kind kind, QWidget* parent) : QChartView(parent), kind_(kind) {
    for (const ExpenseCategory& c : Categories())
        labels_ << c.Label();
    values_.assign(labels_.size(), 0.0);

    auto* chart = new QChart();
    chart->legend()->hide();
    chart->setTitleFont(SongFont(13));
    chart->setTitleBrush(QColor(0, 0, 255));
    chart->setBackgroundRoundness(0);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);
    // White in the middle, darkening only near the corners, so titles, marks and axis labels stay readable.
    QRadialGradient ground(0.5, 0.5, 0.7072);
    ground.setCoordinateMode(QGradient::ObjectBoundingMode);
    ground.setColorAt(0, Qt::white);
    ground.setColorAt(0.6, QColor(205, 205, 225));
    ground.setColorAt(1, QColor(0, 0, 64));
    chart->setBackgroundBrush(ground);
    setRenderHint(QPainter::Antialiasing);
    setInteractive(false);

    if (kind_ == Kind::Pie) {
        pie_ = new QPieSeries();
        pie_->setObjectName(QStringLiteral("Series1"));
        pie_->setPieSize(kPieSize);
        // The 34 slices live as long as the chart; loading points only gives them new sizes. (A series refuses
        // a list with one slice it cannot size and leaves the whole list unowned, so new slices per load could
        // leak.) Added in one call: the chart rebuilds its legend entries on every change of the slice count.
        const auto& palette = PiePalette();
        QList<QPieSlice*> slices;
        for (qsizetype i = 0; i < labels_.size(); ++i) {
            auto* slice = new QPieSlice(labels_[i], 0);
            slice->setColor(palette[static_cast<size_t>(i) % palette.size()]);
            slice->setBorderColor(QColor(0, 0, 0));
            slice->setBorderWidth(1);
            slice->setLabelVisible(false);
            slices << slice;
        }
        pie_->append(slices);
        chart->addSeries(pie_);
        chart->setPlotAreaBackgroundVisible(false);
    } else {
        bar_ = new QBarSeries();
        bar_->setObjectName(QStringLiteral("Series2"));
        bar_->setBarWidth(0.7);
        barSet_ = new QBarSet(QString());
        barSet_->setColor(kBarColour);
        barSet_->setBorderColor(kBarColour.darker(130));
        bar_->append(barSet_);
        chart->addSeries(bar_);
        auto* axisX = new QBarCategoryAxis();
        axisX->append(labels_);
        // The marks carry the labels; 34 of them would not fit side by side under the bars.
        axisX->setLabelsVisible(false);
        auto* axisY = new QValueAxis();
        axisY->setLabelsFont(LegendFont());
        axisY->setLabelsBrush(Qt::black);
        axisY->setLabelFormat(QStringLiteral("%.0f"));
        chart->addAxis(axisX, Qt::AlignBottom);
        chart->addAxis(axisY, Qt::AlignLeft);
        bar_->attachAxis(axisX);
        bar_->attachAxis(axisY);
        chart->setPlotAreaBackgroundBrush(Qt::white);
        chart->setPlotAreaBackgroundVisible(true);
        // The value labels stand left of the plot area, where the chart's ground turns dark navy towards the
        // corners; a white ground under them keeps black numbers readable. It lies above the chart's ground (at
        // -1) and below the plot area and the axes.
        axisGround_ = new QGraphicsRectItem(chart);
        axisGround_->setPen(Qt::NoPen);
        axisGround_->setBrush(Qt::white);
        axisGround_->setZValue(-0.5);
        connect(chart, &QChart::plotAreaChanged, this, [this] { PlaceAxisGround(); });
    }
    // The view came with a default chart of its own; replacing it hands that one back to us.
    QChart* defaultChart = this->chart();
    setChart(chart);
    delete defaultChart;
    LoadPoints(values_);
}

void CategoryChart::SetTitle(const QString& title) {
    chart()->setTitle(title);
}

QString CategoryChart::Title() const {
    return chart()->title();
}

void CategoryChart::LoadPoints(const std::vector<double>& values) {
    values_ = values;
    values_.resize(static_cast<size_t>(labels_.size()), 0.0);
    infinite_ = false;
    double largest = 0;
    double sum = 0;
    for (double v : values_) {
        if (std::isinf(v))
            infinite_ = true;
        else if (!std::isnan(v)) {
            largest = std::max(largest, std::fabs(v));
            sum += std::fabs(v);
        }
    }
    // Sizes in proportion to the values, the sum of them kept finite.
    const double scale = std::isfinite(sum) || largest == 0 ? 1.0 : 1.0 / largest;
    sizes_.assign(values_.size(), 0.0);
    absoluteSum_ = 0;
    for (size_t i = 0; i < values_.size(); ++i) {
        const double v = values_[i];
        sizes_[i] = infinite_ ? (std::isinf(v) ? 1.0 : 0.0) : std::isnan(v) ? 0.0 : std::fabs(v) * scale;
        absoluteSum_ += sizes_[i];
    }

    if (pie_) {
        const QList<QPieSlice*> slices = pie_->slices();
        for (int i = 0; i < PointCount(); ++i) {
            // The pie measures slices by their size; the sign only shows in the legend.
            slices[i]->setValue(sizes_[static_cast<size_t>(i)]);
            slices[i]->setLabel(MarkText(i));
        }
    } else {
        // Head room above the tallest bar for its mark; the range and every bar kept finite. A bar set refuses a
        // value beyond a double and drops that bar, moving every later one a place: such a bar reaches the edge.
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
        // The axis stops well short of a double's limit, where its own arithmetic would overflow.
        constexpr double kAxisLimit = 1e300;
        const double top0 = high > 0 ? high * 1.3 : (low < 0 && !above ? 0.0 : 1.0);
        const double bottom0 = low < 0 ? low * 1.1 : (below ? -1.0 : 0.0);
        double top = std::min(top0, kAxisLimit);
        double bottom = std::max(bottom0, -kAxisLimit);
        auto* axisY = qobject_cast<QValueAxis*>(chart()->axes(Qt::Vertical).value(0));
        if (axisY) {
            axisY->setRange(bottom, top);
            axisY->applyNiceNumbers();
            bottom = axisY->min();
            top = axisY->max();
            // Whole numbers while they stay short; beyond, three figures and an exponent.
            axisY->setLabelFormat(std::max(std::fabs(bottom), std::fabs(top)) < 1e15 ? QStringLiteral("%.0f")
                                                                                     : QStringLiteral("%.2e"));
        }
        barHeights_.assign(values_.size(), 0.0);
        QList<qreal> list;
        for (size_t i = 0; i < values_.size(); ++i) {
            const double v = values_[i];
            barHeights_[i] = std::isnan(v) ? 0.0 : std::clamp(v, bottom, top);
            list << barHeights_[i];
        }
        barSet_->remove(0, barSet_->count());
        barSet_->append(list);
    }
    LayOutLegend();
    viewport()->update();
}

QString CategoryChart::MarkText(int point) const {
    if (kind_ == Kind::Bar)
        return Label(point);
    return Label(point) + u' ' + FormatPercent(SliceShare(sizes_[static_cast<size_t>(point)], absoluteSum_));
}

QString CategoryChart::LegendText(int point) const {
    return FormatGroupedBounded(Value(point)) + u' ' + Label(point);
}

QColor CategoryChart::PointColour(int point) const {
    if (kind_ == Kind::Bar)
        return kBarColour;
    const auto& palette = PiePalette();
    return palette[static_cast<size_t>(point) % palette.size()];
}

void CategoryChart::PlaceAxisGround() {
    const QRectF plot = chart()->plotArea();
    // From the chart's left edge to the axis, half a line beyond the top and bottom labels' centres and more.
    const qreal line = std::ceil(QFontMetricsF(LegendFont()).height());
    axisGround_->setRect(QRectF(QPointF(0, plot.top() - line), QPointF(plot.left(), plot.bottom() + line)));
}

void CategoryChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    LayOutLegend();
}

void CategoryChart::LayOutLegend() {
    const QFontMetricsF fm(LegendFont());
    legendRowHeight_ = std::ceil(fm.height()) + 1;
    qreal textWidth = 0;
    for (int i = 0; i < PointCount(); ++i)
        textWidth = std::max(textWidth, fm.horizontalAdvance(LegendText(i)));
    legendColumnWidth_ = std::ceil(kBox + 5 + textWidth + 8);

    // As few columns as the height allows, so every entry shows.
    const qreal top = 34; // below the title
    const qreal available = std::max<qreal>(height() - top - kLegendGap, legendRowHeight_);
    const int perColumn = std::max(1, static_cast<int>((available - 8) / legendRowHeight_));
    const int columns = (PointCount() + perColumn - 1) / perColumn;
    legendRows_ = (PointCount() + columns - 1) / columns;

    const qreal w = columns * legendColumnWidth_ + 6;
    const qreal h = legendRows_ * legendRowHeight_ + 8;
    legendRect_ = QRectF(width() - kLegendGap - w, top + std::max<qreal>(0, (available - h) / 2), w, h);

    QMargins margins = chart()->margins();
    margins.setRight(static_cast<int>(w) + 2 * kLegendGap);
    margins.setLeft(kind_ == Kind::Pie ? 10 : 4);
    margins.setTop(kind_ == Kind::Bar ? 4 : 0);
    chart()->setMargins(margins);
}

void CategoryChart::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (kind_ == Kind::Pie)
        DrawPieMarks(painter);
    else
        DrawBarMarks(painter);
    DrawLegend(painter);
    painter->restore();
}

void CategoryChart::DrawLegend(QPainter* painter) const {
    painter->setPen(QColor(128, 128, 128));
    painter->setBrush(Qt::white);
    painter->drawRect(legendRect_);
    painter->setFont(LegendFont());
    const QFontMetricsF fm(LegendFont());
    for (int i = 0; i < PointCount(); ++i) {
        const int column = i / legendRows_;
        const int row = i % legendRows_;
        const qreal x = legendRect_.left() + 4 + column * legendColumnWidth_;
        const qreal y = legendRect_.top() + 4 + row * legendRowHeight_;
        const QRectF box(x, y + (legendRowHeight_ - kBox) / 2, kBox, kBox);
        painter->setPen(Qt::black);
        painter->setBrush(PointColour(i));
        painter->drawRect(box);
        painter->setPen(Qt::black);
        painter->drawText(QRectF(x + kBox + 5, y, legendColumnWidth_ - kBox - 5, legendRowHeight_),
                          Qt::AlignLeft | Qt::AlignVCenter, LegendText(i));
    }
}

void CategoryChart::DrawPieMarks(QPainter* painter) const {
    if (absoluteSum_ == 0)
        return;
    const QRectF plot = chart()->plotArea();
    const QPointF centre = plot.center();
    const qreal radius = kPieSize * std::min(plot.width(), plot.height()) / 2;
    QFont font = MarkFont();

    struct Mark {
        int point;
        QPointF edge;
        QPointF elbow;
        qreal y; // centre line of the mark
    };
    std::vector<Mark> left;
    std::vector<Mark> right;
    qreal start = 0;
    for (int i = 0; i < PointCount(); ++i) {
        const double size = sizes_[static_cast<size_t>(i)];
        const qreal span = 360.0 * size / absoluteSum_;
        const qreal middle = (start + span / 2) * std::numbers::pi / 180.0;
        start += span;
        // A slice without area has no place on the pie, so no mark either.
        if (size == 0)
            continue;
        const QPointF direction(std::sin(middle), -std::cos(middle));
        const QPointF edge = centre + radius * direction;
        const QPointF elbow = centre + (radius + kPieArm) * direction;
        (direction.x() >= 0 ? right : left).push_back({i, edge, elbow, elbow.y()});
    }

    // The mark font shrinks when one side holds more marks than its height can take.
    const size_t crowded = std::max(left.size(), right.size());
    while (font.pixelSize() > 9 && crowded * (std::ceil(QFontMetricsF(font).height()) + 1) > plot.height())
        font.setPixelSize(font.pixelSize() - 1);
    const QFontMetricsF fm(font);
    const qreal markHeight = std::ceil(fm.height()) + 1;

    // Marks on each side are kept one above the other without overlapping, as near their slices as possible.
    const qreal topLimit = plot.top() + markHeight / 2;
    const qreal bottomLimit = plot.bottom() - markHeight / 2;
    auto spread = [&](std::vector<Mark>& marks) {
        std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.y < b.y; });
        for (size_t k = 0; k < marks.size(); ++k) {
            const qreal floor = k == 0 ? topLimit : marks[k - 1].y + markHeight;
            marks[k].y = std::max(marks[k].y, floor);
        }
        for (size_t k = marks.size(); k-- > 0;) {
            const qreal ceiling = k + 1 == marks.size() ? bottomLimit : marks[k + 1].y - markHeight;
            marks[k].y = std::min(marks[k].y, ceiling);
        }
    };
    spread(left);
    spread(right);

    painter->setFont(font);
    auto draw = [&](const std::vector<Mark>& marks, bool onRight) {
        for (const Mark& m : marks) {
            const QString text = MarkText(m.point);
            const qreal w = fm.horizontalAdvance(text) + 6;
            const qreal columnX = onRight ? centre.x() + radius + kPieArm + 6 : centre.x() - radius - kPieArm - 6;
            const QPointF anchor(columnX, m.y);
            painter->setPen(QPen(Qt::black, 1));
            painter->drawPolyline(QPolygonF({m.edge, m.elbow, anchor}));
            const QRectF box(onRight ? anchor.x() : anchor.x() - w, m.y - markHeight / 2, w, markHeight - 1);
            painter->setBrush(QColor(255, 255, 225));
            painter->setPen(QColor(96, 96, 96));
            painter->drawRect(box);
            painter->setPen(Qt::black);
            painter->drawText(box, Qt::AlignCenter, text);
        }
    };
    draw(left, false);
    draw(right, true);
}

void CategoryChart::DrawBarMarks(QPainter* painter) const {
    const QFontMetricsF fm(MarkFont());
    painter->setFont(MarkFont());
    const qreal charHeight = std::ceil(fm.height());
    for (int i = 0; i < PointCount(); ++i) {
        const QPointF top =
            chart()->mapToPosition(QPointF(i, std::max(0.0, barHeights_[static_cast<size_t>(i)])), bar_);
        const QPointF tip = top - QPointF(0, kBarArm);
        painter->setPen(QPen(QColor(96, 96, 96), 1));
        painter->drawLine(top, tip);
        // The label stands upright, one character under the other, so neighbouring marks never overlap.
        const QString text = MarkText(i);
        const qreal w = fm.horizontalAdvance(QChar(0x4E2D)) + 4;
        const QRectF box(tip.x() - w / 2, tip.y() - charHeight * text.size() - 2, w, charHeight * text.size() + 2);
        painter->setPen(Qt::black);
        for (qsizetype k = 0; k < text.size(); ++k)
            painter->drawText(QRectF(box.left(), box.top() + 1 + k * charHeight, w, charHeight), Qt::AlignCenter,
                              text.mid(k, 1));
    }
}
