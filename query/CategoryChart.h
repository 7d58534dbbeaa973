#pragma once
// A chart of the 34 category sums, pie or bar, with the marks and the legend drawn by the view itself: Qt's own
// legend and labels cannot fit 34 entries beside a chart of this size, nor keep small slices' marks apart.

#include <QChartView>
#include <QStringList>

#include <vector>

class QBarSeries;
class QBarSet;
class QGraphicsRectItem;
class QPieSeries;

class CategoryChart : public QChartView {
public:
    enum class Kind { Pie, Bar };

    CategoryChart(Kind kind, QWidget* parent = nullptr);

    void SetTitle(const QString& title);
    QString Title() const;

    // Replaces all points: one per category in catalogue order, with its label and value.
    void LoadPoints(const std::vector<double>& values);
    int PointCount() const { return static_cast<int>(values_.size()); }
    double Value(int point) const { return values_[static_cast<size_t>(point)]; }
    QString Label(int point) const { return labels_[static_cast<size_t>(point)]; }
    // The text beside a point: the label, and for a pie slice a space and its share.
    QString MarkText(int point) const;
    // One legend entry: the value "#,##0.###" (bounded in length for huge sums) and the label.
    QString LegendText(int point) const;
    // Where the legend is drawn, beside the plot area and never over it.
    QRectF LegendArea() const { return legendRect_; }
    // The width of one legend column: its colour box and its text.
    qreal LegendColumnWidth() const { return legendColumnWidth_; }
    QColor PointColour(int point) const;

    QPieSeries* Series1() const { return pie_; }
    QBarSeries* Series2() const { return bar_; }

    // The pie's fixed palette, repeated in turn.
    static const std::vector<QColor>& PiePalette();

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOutLegend();
    void PlaceAxisGround();
    void DrawLegend(QPainter* painter) const;
    void DrawPieMarks(QPainter* painter) const;
    void DrawBarMarks(QPainter* painter) const;

    Kind kind_;
    QPieSeries* pie_ = nullptr;
    QBarSeries* bar_ = nullptr;
    QBarSet* barSet_ = nullptr;
    // A white ground under the bar chart's value labels: the chart's own ground darkens towards the corners.
    QGraphicsRectItem* axisGround_ = nullptr;
    std::vector<double> values_;
    QStringList labels_;
    // The slices' sizes: the absolute values, scaled down when their sum would pass a double's range; when some
    // value is beyond a double, the infinite ones share the pie. Always finite: the pie takes no other size.
    std::vector<double> sizes_;
    // The bars' heights: the values, those beyond a double (or the axis) at the axis's edge.
    std::vector<double> barHeights_;
    double absoluteSum_ = 0; // of the sizes
    bool infinite_ = false;  // some value is beyond a double
    // Legend geometry, worked out on every resize.
    QRectF legendRect_;
    int legendRows_ = 0;
    qreal legendColumnWidth_ = 0;
    qreal legendRowHeight_ = 0;
};
