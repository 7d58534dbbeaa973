// The category charts as drawn: the pie seen from 45° above with its side band, the bars as boxes, a mark for
// every slice, the axis's numbers.
#include "query/CategoryChart.h"
#include "query/Un_FrmSearch.h"
#include "store/Catalogue.h"
#include "support/Fixture.h"

#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QTabWidget>
#include <QTextItem>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

using Points = QList<double>;

// 34 points: the given ones first, the rest 0.
std::vector<double> Spread34(const Points& given) {
    std::vector<double> points(kCategoryCount, 0.0);
    for (int i = 0; i < given.size() && i < kCategoryCount; ++i)
        points[static_cast<size_t>(i)] = given[i];
    return points;
}

// Only `point` holds anything.
Points OnlyOne(int point, double value) {
    Points p(kCategoryCount, 0.0);
    p[point] = value;
    return p;
}

Points AllDifferent() {
    Points p;
    for (int i = 0; i < kCategoryCount; ++i)
        p << double((i * 37) % 97 + 3) * 2.5;
    return p;
}

// One large sum and 33 tiny ones: 33 thin slices side by side, their marks crowded together.
Points OneLargeManyTiny() {
    Points p(kCategoryCount, 0.5);
    p[5] = 5000;
    return p;
}

QImage Drawn(CategoryChart& chart) {
    return chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A colour is a darker shade of another: of the same hue (grey for a grey), and darker; black stays black.
bool DarkerShadeOf(QColor shade, QColor colour) {
    if (colour.value() == 0)
        return shade.value() == 0;
    if (shade.value() >= colour.value())
        return false;
    if (colour.hsvSaturation() == 0)
        return shade.hsvSaturation() == 0;
    return std::abs(shade.hsvHue() - colour.hsvHue()) <= 2 && shade.hsvSaturation() > 200;
}

// A point of the pie's top face, `fraction` of the way out from its centre.
QPointF OnTop(const PieShape& pie, double degrees, double fraction) {
    const double a = degrees * std::numbers::pi / 180;
    return {pie.centre.x() + fraction * pie.rx * std::sin(a), pie.centre.y() - fraction * pie.ry * std::cos(a)};
}

// Whether a point lies within the pie as drawn: its top face or its side band.
bool OnThePie(const PieShape& pie, QPointF p) {
    const double x = (p.x() - pie.centre.x()) / pie.rx;
    if (std::fabs(x) >= 1)
        return false;
    const double half = pie.ry * std::sqrt(1 - x * x);
    return p.y() > pie.centre.y() - half && p.y() < pie.centre.y() + half + pie.depth;
}

// A paint device that keeps the texts drawn on it and where they stand, and draws nothing.
class TextRecorder : public QPaintDevice {
public:
    struct Text {
        QString text;
        QRectF rect;
    };

    explicit TextRecorder(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }

    // The texts, runs that continue one another on the same line joined (a text may be drawn in several runs, one
    // per font).
    QList<Text> Texts() const {
        QList<Text> texts;
        for (const Text& run : engine_.runs) {
            if (!texts.isEmpty() && std::fabs(texts.last().rect.top() - run.rect.top()) < 0.5 &&
                std::fabs(texts.last().rect.bottom() - run.rect.bottom()) < 0.5 &&
                std::fabs(texts.last().rect.right() - run.rect.left()) < 1) {
                texts.last().text += run.text;
                texts.last().rect = texts.last().rect.united(run.rect);
            } else {
                texts << run;
            }
        }
        return texts;
    }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(AllFeatures) {}
        QList<Text> runs;

        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & DirtyTransform)
                transform_ = state.transform();
        }
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            const QRectF rect(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            runs << Text{item.text(), transform_.mapRect(rect)};
        }
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        Type type() const override { return User; }

    private:
        QTransform transform_;
    };

    QSize size_;
    mutable Engine engine_;
};

QList<TextRecorder::Text> TextsOf(CategoryChart& chart) {
    TextRecorder recorder(chart.size());
    chart.render(&recorder);
    return recorder.Texts();
}

} // namespace

class TestCharts : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void pieTopIsSeenFrom45Degrees_data();
    void pieTopIsSeenFrom45Degrees();
    void sideBandIsDarkerBelowTheFrontEdge_data();
    void sideBandIsDarkerBelowTheFrontEdge();
    void everySliceShowsItsOwnColours_data();
    void everySliceShowsItsOwnColours();
    void everySliceHasItsMark_data();
    void everySliceHasItsMark();
    void barsAreBoxes_data();
    void barsAreBoxes();
    void axisNumbersAreDistinctAndRising_data();
    void axisNumbersAreDistinctAndRising();

private:
    std::unique_ptr<LedgerFixture> f;
    std::unique_ptr<TFrmSearch> w;
    // The query window's pie, shown on the chart page as the window lays it out.
    CategoryChart* WindowPie() {
        f = std::make_unique<LedgerFixture>();
        w = std::make_unique<TFrmSearch>();
        w->show();
        w->sPageControl1->setCurrentWidget(w->sTabSheet2);
        QApplication::processEvents();
        return w->DBChart_bing;
    }
};

void TestCharts::cleanup() {
    w.reset();
    f.reset();
}

void TestCharts::pieTopIsSeenFrom45Degrees_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("point"); // the one category that holds all
    QTest::newRow("the window's size, 服装 in red") << QSize(866, 437) << 0;
    QTest::newRow("920 x 475, 蔬菜 in blue") << QSize(920, 475) << 3;
    QTest::newRow("wide and low, 饰品 in yellow") << QSize(1200, 360) << 2;
    QTest::newRow("narrow and high, 电器 in purple") << QSize(700, 700) << 12;
}

void TestCharts::pieTopIsSeenFrom45Degrees() {
    QFETCH(QSize, size);
    QFETCH(int, point);
    CategoryChart chart(CategoryChart::Kind::Pie);
    chart.resize(size);
    chart.LoadPoints(Spread34(OnlyOne(point, 250)));
    const QImage image = Drawn(chart);
    const QColor colour = chart.Slices()[static_cast<size_t>(point)].colour;

    // The top face is the slice's own colour, flat: its pixels' extent is the ellipse.
    const QRect plot = chart.PlotArea().toRect();
    QRect face;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                face |= QRect(x, y, 1, 1);
    QVERIFY2(face.width() > 150, qPrintable(QString::number(face.width())));
    const double ratio = double(face.height()) / face.width();
    QVERIFY2(std::fabs(ratio - 0.71) <= 0.05, qPrintable(QString::number(ratio)));
    // Where the chart says its top face is.
    const QRectF top = chart.Shape().TopRect();
    QVERIFY2(std::fabs(top.width() - face.width()) <= 3 && std::fabs(top.height() - face.height()) <= 3,
             qPrintable(QStringLiteral("%1 x %2").arg(top.width()).arg(top.height())));
    // The face is flat, without shading: down a column, from its back edge to its front edge, one colour.
    const int x = face.left() + face.width() * 3 / 4;
    int back = face.top();
    while (back < face.bottom() && image.pixelColor(x, back) != colour)
        ++back;
    int front = face.bottom();
    while (front > back && image.pixelColor(x, front) != colour)
        --front;
    QVERIFY(front - back > face.height() / 2);
    for (int y = back; y <= front; ++y)
        QVERIFY2(image.pixelColor(x, y) == colour, qPrintable(QString::number(y)));
}

void TestCharts::sideBandIsDarkerBelowTheFrontEdge_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Points>("points");
    QTest::addColumn<double>("at"); // an angle of the front half, clockwise from the back of the pie
    QTest::newRow("服装 alone, red") << QSize(866, 437) << OnlyOne(0, 10) << 180.0;
    QTest::newRow("饰品 alone, yellow") << QSize(920, 475) << OnlyOne(2, 10) << 150.0;
    QTest::newRow("水果 alone, white") << QSize(866, 437) << OnlyOne(4, 10) << 200.0;
    QTest::newRow("quarters: 鞋帽 on the front right, green") << QSize(866, 437) << Points{1, 1, 1, 1} << 135.0;
    QTest::newRow("quarters: 饰品 on the front left, yellow") << QSize(866, 437) << Points{1, 1, 1, 1} << 225.0;
    QTest::newRow("34 slices, at the very front") << QSize(920, 475) << AllDifferent() << 180.0;
}

void TestCharts::sideBandIsDarkerBelowTheFrontEdge() {
    QFETCH(QSize, size);
    QFETCH(Points, points);
    QFETCH(double, at);
    CategoryChart chart(CategoryChart::Kind::Pie);
    chart.resize(size);
    chart.LoadPoints(Spread34(points));
    const QImage image = Drawn(chart);
    const PieShape pie = chart.Shape();
    // The slice there, looked at in the middle of its part of the front.
    QColor colour;
    for (const CategoryChart::Slice& s : chart.Slices()) {
        if (s.span > 0 && s.start <= at && at < s.start + s.span) {
            colour = s.colour;
            at = (std::max(s.start, 90.0) + std::min(s.start + s.span, 270.0)) / 2;
        }
    }

    // Down a column through the front edge at that angle: the slice's face, then the band below it.
    const int x = qRound(pie.Top(at).x());
    const int edge = qRound(pie.Top(at).y());
    QCOMPARE(image.pixelColor(x, edge - 3), colour);
    // Past the outline, the band: a run of one darker shade.
    int first = edge + 1;
    while (first < edge + 6 && !(image.pixelColor(x, first) == image.pixelColor(x, first + 1) &&
                                 image.pixelColor(x, first) == image.pixelColor(x, first + 2)))
        ++first;
    int last = first;
    while (last + 1 < image.height() && image.pixelColor(x, last + 1) == image.pixelColor(x, first))
        ++last;
    const QColor band = image.pixelColor(x, first);
    QVERIFY2(DarkerShadeOf(band, colour), qPrintable(band.name() + u' ' + colour.name()));
    // As deep as 15 % of the chart's height, give or take its outlines.
    const int depth = last - edge + 1;
    QVERIFY2(std::abs(depth - 0.15 * size.height()) <= 3, qPrintable(QString::number(depth)));
}

void TestCharts::everySliceShowsItsOwnColours_data() {
    QTest::addColumn<Points>("points");
    QTest::newRow("34 slices") << AllDifferent();
    QTest::newRow("quarters") << Points{1, 1, 1, 1};
    QTest::newRow("one large, 33 tiny") << OneLargeManyTiny();
    QTest::newRow("negatives by their size") << Points{-30, 10, -20, 40, 0, -5};
}

// Slices drawn back to front: no far slice over a near one, no side band over a top face. Each slice shows its
// colour on its top face and a darker shade of it on its part of the band.
void TestCharts::everySliceShowsItsOwnColours() {
    QFETCH(Points, points);
    CategoryChart chart(CategoryChart::Kind::Pie);
    chart.resize(920, 475);
    chart.LoadPoints(Spread34(points));
    const QImage image = Drawn(chart);
    const PieShape pie = chart.Shape();
    int seen = 0;
    for (const CategoryChart::Slice& s : chart.Slices()) {
        if (s.span < 10)
            continue;
        const double middle = s.start + s.span / 2;
        for (double fraction : {0.5, 0.8})
            QCOMPARE(image.pixelColor(OnTop(pie, middle, fraction).toPoint()), s.colour);
        const double from = std::max(s.start, 90.0);
        const double to = std::min(s.start + s.span, 270.0);
        if (to - from >= 10) {
            const QPointF inBand = pie.Top((from + to) / 2) + QPointF(0, pie.depth / 2);
            const QColor band = image.pixelColor(inBand.toPoint());
            QVERIFY2(DarkerShadeOf(band, s.colour), qPrintable(band.name() + u' ' + s.colour.name()));
        }
        ++seen;
    }
    QVERIFY(seen > 0);
}

void TestCharts::everySliceHasItsMark_data() {
    QTest::addColumn<Points>("points");
    QTest::newRow("one category holding all") << OnlyOne(2, 42.5);
    QTest::newRow("the first holding all") << OnlyOne(0, 42.5);
    QTest::newRow("the last holding all") << OnlyOne(33, 42.5);
    QTest::newRow("34 non-zero slices") << AllDifferent();
    QTest::newRow("one large, 33 tiny") << OneLargeManyTiny();
    QTest::newRow("a few, the rest zero")
        << Points{120, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 0, 55, 0, 80, 0, 0, 0, 0, 300};
    QTest::newRow("nothing spent") << Points{};
    // More marks on the right than its column holds: those nearest the top and the bottom go round to the left.
    Points crowded(kCategoryCount, 1);
    crowded[33] = 33;
    QTest::newRow("33 thin slices on the right, one half on the left") << crowded;
}

void TestCharts::everySliceHasItsMark() {
    QFETCH(Points, points);
    CategoryChart* chart = WindowPie();
    chart->LoadPoints(Spread34(points));
    QApplication::processEvents();
    const QRectF legend = chart->LegendArea();
    const QRectF whole(chart->rect());

    // Every mark is drawn as its text, once: the label, a space and the share.
    const QList<TextRecorder::Text> texts = TextsOf(*chart);
    double sum = 0;
    for (double v : points)
        sum += std::fabs(v);
    QList<QRectF> drawn;
    for (int i = 0; i < kCategoryCount; ++i) {
        const QString mark = chart->MarkText(i);
        QVERIFY(mark.startsWith(chart->Label(i) + u' '));
        if (points.value(i) == sum && sum > 0)
            QCOMPARE(mark, chart->Label(i) + QStringLiteral(" 100 %"));
        if (points.value(i) == 0)
            QCOMPARE(mark, chart->Label(i) + QStringLiteral(" 0 %"));
        QList<QRectF> at;
        for (const TextRecorder::Text& t : texts)
            if (t.text == mark)
                at << t.rect;
        QVERIFY2(at.size() == 1, qPrintable(mark + QStringLiteral(" drawn %1 times").arg(at.size())));
        drawn << at[0];
    }
    // Each stands clear of every other mark and of the legend, within the chart.
    const std::vector<PieMark>& marks = chart->Marks();
    QCOMPARE(marks.size(), size_t(kCategoryCount));
    for (int i = 0; i < kCategoryCount; ++i) {
        const QRectF box = marks[static_cast<size_t>(i)].box;
        QVERIFY2(box.contains(drawn[i]), qPrintable(chart->MarkText(i)));
        QVERIFY2(whole.contains(box), qPrintable(chart->MarkText(i)));
        QVERIFY2(!box.intersects(legend), qPrintable(chart->MarkText(i)));
        for (int k = 0; k < i; ++k)
            QVERIFY2(!box.intersects(marks[static_cast<size_t>(k)].box),
                     qPrintable(chart->MarkText(i) + QStringLiteral(" over ") + chart->MarkText(k)));
    }
    // Its connector runs from its slice's rim, a zero slice's too, to its box, never across the pie.
    const PieShape pie = chart->Shape();
    for (int i = 0; i < kCategoryCount; ++i) {
        const PieMark& m = marks[static_cast<size_t>(i)];
        const CategoryChart::Slice& s = chart->Slices()[static_cast<size_t>(i)];
        const QPointF rim = pie.Rim(s.start + s.span / 2);
        QVERIFY2(QLineF(m.connector.first(), rim).length() < 1, qPrintable(chart->MarkText(i)));
        const QPointF end = m.connector.last();
        QVERIFY2(std::fabs(end.x() - (m.right ? m.box.left() : m.box.right())) < 1 && m.box.top() < end.y() &&
                     end.y() < m.box.bottom(),
                 qPrintable(chart->MarkText(i)));
        for (qsizetype k = 2; k < m.connector.size(); ++k)
            for (double t = 0; t <= 1; t += 0.05) {
                const QPointF p = m.connector[k - 1] + t * (m.connector[k] - m.connector[k - 1]);
                QVERIFY2(!OnThePie(pie, p), qPrintable(chart->MarkText(i)));
            }
    }
    // The title and the 34 legend entries are drawn by the same widget.
    for (int i = 0; i < kCategoryCount; ++i)
        QVERIFY(std::any_of(texts.begin(), texts.end(),
                            [&](const auto& t) { return t.text == chart->LegendText(i) && legend.contains(t.rect); }));
    QVERIFY(std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.text == chart->Title(); }));
}

void TestCharts::barsAreBoxes_data() {
    QTest::addColumn<Points>("points");
    QTest::addColumn<QList<int>>("bars"); // the bars looked at
    QTest::newRow("one bar") << OnlyOne(2, 42.5) << QList<int>{2};
    QTest::newRow("34 bars") << AllDifferent() << QList<int>{1, 16, 32, 33};
    QTest::newRow("a tall bar between short ones") << Points{5, 300, 5, 5} << QList<int>{1};
    QTest::newRow("negative bars") << Points{-40, 25, -10} << QList<int>{0, 1, 2};
}

void TestCharts::barsAreBoxes() {
    QFETCH(Points, points);
    QFETCH(QList<int>, bars);
    CategoryChart chart(CategoryChart::Kind::Bar);
    chart.resize(866, 437);
    chart.LoadPoints(Spread34(points));
    const QImage image = Drawn(chart);
    const QColor green(0, 128, 0);
    auto lighter = [&](QColor c) {
        return c.hsvHue() == green.hsvHue() && c.hsvSaturation() == 255 && c.value() > green.value();
    };
    auto darker = [&](QColor c) {
        return c.hsvHue() == green.hsvHue() && c.hsvSaturation() == 255 && c.value() < green.value();
    };
    for (int i : bars) {
        const QRectF front = chart.BarFront(i);
        const QString which = chart.Label(i);
        QVERIFY2(front.height() >= 12, qPrintable(which));
        // The front face in the bars' green, 70 % of its slot.
        QCOMPARE(image.pixelColor(front.center().toPoint()), green);
        const qreal slot = chart.BarFront(1).left() - chart.BarFront(0).left();
        QVERIFY(std::fabs(front.width() - 0.7 * slot) < 0.01);
        // Above its top edge, the lighter top face running back.
        const QColor top = image.pixelColor(qFloor(front.right()) - 2, qRound(front.top() - front.width() / 2));
        QVERIFY2(lighter(top), qPrintable(which + u' ' + top.name()));
        // Beside its right edge, the darker side, as deep as the top (the marks of lower bars to its right may
        // stand before parts of it).
        int run = 0;
        int longest = 0;
        for (int y = qCeil(front.top()); y <= qFloor(front.bottom()); ++y) {
            run = darker(image.pixelColor(qCeil(front.right()) + 2, y)) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        QVERIFY2(longest >= 3, qPrintable(which));
    }
}

void TestCharts::axisNumbersAreDistinctAndRising_data() {
    QTest::addColumn<Points>("points");
    QTest::newRow("nothing spent") << Points{};
    QTest::newRow("less than one") << Points{0.5, 0.25};
    QTest::newRow("household sums") << Points{120, 30, 300, 80};
    QTest::newRow("negative sums") << Points{-40, 25, -10};
    QTest::newRow("hundreds of millions") << Points{123456789.0, 987654321.5};
}

// The numbers left of the bars, bottom to top: each written once, each larger than the one below.
void TestCharts::axisNumbersAreDistinctAndRising() {
    QFETCH(Points, points);
    CategoryChart chart(CategoryChart::Kind::Bar);
    chart.resize(866, 437);
    chart.LoadPoints(Spread34(points));
    QList<TextRecorder::Text> numbers;
    for (const TextRecorder::Text& t : TextsOf(chart))
        if (t.rect.right() <= chart.BarFront(0).left())
            numbers << t;
    std::sort(numbers.begin(), numbers.end(),
              [](const auto& a, const auto& b) { return a.rect.center().y() > b.rect.center().y(); });
    QVERIFY2(numbers.size() >= 2, qPrintable(QString::number(numbers.size())));
    QCOMPARE(numbers.first().text.toDouble(), chart.AxisMin());
    QCOMPARE(numbers.last().text.toDouble(), chart.AxisMax());
    for (qsizetype k = 1; k < numbers.size(); ++k) {
        bool ok = false;
        QVERIFY2(numbers[k].text.toDouble(&ok) > numbers[k - 1].text.toDouble() && ok,
                 qPrintable(numbers[k - 1].text + QStringLiteral(", ") + numbers[k].text));
    }
    // Every bar stands on the axis within it.
    for (int i = 0; i < kCategoryCount; ++i) {
        const QRectF front = chart.BarFront(i);
        QVERIFY(front.top() >= chart.PlotArea().top() && front.bottom() <= chart.PlotArea().bottom());
    }
}

VANTORA_TEST_MAIN(TestCharts)
#include "tst_charts.moc"
