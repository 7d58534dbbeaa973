#pragma once
// A chart of the 34 category sums, pie or bar, in three dimensions: a disc seen from 45° above with a side band
// under its front half, or boxed bars before a back wall on a floor. The widget draws all of it itself, with its
// title, marks and legend: no Qt chart draws a 3D pie, and Qt's own legend cannot fit 34 entries beside a chart of
// this size.

#include "query/PieMarks.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <vector>

class CategoryChart : public QWidget {
public:
    enum class Kind { Pie, Bar };

    // A slice of the pie. The 34 are made once, in catalogue order, and only sized anew by every load.
    struct Slice {
        QColor colour;
        double size = 0;  // what the slice measures: the value's absolute size, scaled to keep the sum finite
        double start = 0; // degrees, clockwise from the back of the pie
        double span = 0;  // degrees
    };

    CategoryChart(Kind kind, QWidget* parent = nullptr);

    void SetTitle(const QString& title);
    QString Title() const { return title_; }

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
    QRectF LegendArea() const;
    // The width of one legend column: its colour box and its text.
    qreal LegendColumnWidth() const;
    QColor PointColour(int point) const;
    // Where the chart itself stands: the pie with its marks, or the bars with their walls, floor and axis.
    QRectF PlotArea() const;

    // The pie: its slices, its shape as drawn, and where each slice's mark stands (in point order).
    const std::vector<Slice>& Slices() const { return slices_; }
    PieShape Shape() const;
    const std::vector<PieMark>& Marks() const;

    // The bars: their heights on the axis (a value beyond the axis at its edge), the axis's ends, the front face
    // of a bar, and the colour of the axis's numbers.
    const std::vector<double>& BarHeights() const { return barHeights_; }
    double AxisMin() const { return axisMin_; }
    double AxisMax() const { return axisMax_; }
    QRectF BarFront(int point) const;
    QColor AxisLabelColour() const { return axisInk_; }
    void SetAxisLabelColour(const QColor& colour);

    // The pie's fixed palette, repeated in turn.
    static const std::vector<QColor>& PiePalette();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The geometry of everything drawn, worked out again when the size or the points change.
    void LayOut() const;
    void LayOutLegend() const;
    void LayOutPie() const;
    void LayOutBars() const;
    qreal BarY(double value) const;
    // The axis's numbers: how many, the k-th from the bottom, and as written.
    int AxisTicks() const;
    double AxisTick(int k) const { return axisMin_ + k * axisStep_; }
    QString AxisText(double value) const;

    void DrawGround(QPainter& painter) const;
    void DrawTitle(QPainter& painter) const;
    void DrawLegend(QPainter& painter) const;
    void DrawPie(QPainter& painter) const;
    void DrawPieMarks(QPainter& painter) const;
    void DrawBars(QPainter& painter) const;
    void DrawAxis(QPainter& painter) const;
    void DrawBarMarks(QPainter& painter) const;

    Kind kind_;
    QString title_;
    std::vector<double> values_;
    QStringList labels_;
    std::vector<Slice> slices_;
    // The slices' sizes sum to this; 0 when nothing was spent.
    double absoluteSum_ = 0;
    // The bars' heights: the values, those beyond a double (or the axis) at the axis's edge.
    std::vector<double> barHeights_;
    double axisMin_ = 0;
    double axisMax_ = 1;
    double axisStep_ = 1;
    QColor axisInk_ = Qt::black;

    // Laid out for this size; empty when the points or the size changed since.
    mutable QSize laidOut_;
    mutable QImage ground_; // the background, drawn once per size
    mutable QRectF legendRect_;
    mutable int legendRows_ = 0;
    mutable qreal legendColumnWidth_ = 0;
    mutable qreal legendRowHeight_ = 0;
    mutable QRectF plot_;
    mutable qreal depth_ = 0;
    // The pie.
    mutable PieShape shape_;
    mutable std::vector<PieMark> marks_;
    mutable int markPixels_ = 13;
    // The bars: the front plane of the walls (the axis at its left edge) and the depth's offset on the screen.
    mutable QRectF front_;
    mutable QPointF back_;
    mutable qreal labelWidth_ = 0;
};
