#pragma once
// A chart of the 34 category sums, pie or bar, with the marks and the legend drawn by the view itself: Qt's own
// legend and labels cannot fit 34 entries beside a chart of this size, nor keep small slices' marks apart.

#include <QChartView>
#include <QStringList>

#include <vector>

class QBarSeries;
class QBarSet;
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
    // One legend entry: the value "#,##0.###" and the label.
    QString LegendText(int point) const;
    QColor PointColour(int point) const;

    QPieSeries* Series1() const { return pie_; }

    // The pie's fixed palette, repeated in turn.
    static const std::vector<QColor>& PiePalette();

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOutLegend();
    void DrawLegend(QPainter* painter) const;
    void DrawPieMarks(QPainter* painter) const;
    void DrawBarMarks(QPainter* painter) const;

    Kind kind_;
    QPieSeries* pie_ = nullptr;
    QBarSeries* bar_ = nullptr;
    QBarSet* barSet_ = nullptr;
    std::vector<double> values_;
    QStringList labels_;
    double absoluteSum_ = 0;
    // Legend geometry, worked out on every resize.
    QRectF legendRect_;
    int legendRows_ = 0;
    qreal legendColumnWidth_ = 0;
    qreal legendRowHeight_ = 0;
};
