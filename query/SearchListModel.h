#pragma once
// The rows of the query list, kept as numbers: a listed day is its date, its total and the amounts it spent (the
// many zero amounts take no room). A cell's text is made only when the cell is drawn or read, and kept for the rows
// drawn last, so a century of days costs a few megabytes and no text is made for a row nobody looks at. Rows are
// replaced as a whole inside one batched update.

#include "store/DayRecord.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <array>
#include <limits>
#include <unordered_map>
#include <vector>

class QFontMetricsF;

class SearchListModel : public QAbstractTableModel {
public:
    static constexpr int kColumnCount = 36;

    explicit SearchListModel(QObject* parent = nullptr);

    // Between these two the view is told nothing; EndUpdate redraws the list once.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return updating_; }

    void Clear();
    // A listed day: its date, the total and the 34 amounts shown as "￥0.0"; returns its index.
    int AddDay(const RangeDay& day);
    // A row of texts (the summary row); returns its index.
    int AddRow(QStringList texts);
    // Appends a text to the given row of texts (the summary row is filled cell by cell).
    void AppendText(int row, const QString& text);

    int RowCount() const { return static_cast<int>(rows_.size()); }
    // The texts of a row: kColumnCount for a day, as many as were given for a row of texts.
    QStringList RowTexts(int row) const;
    QString Text(int row, int column) const;

    // The list's header texts: "日期", "合计金额" and the 34 category labels.
    static QStringList Headers();
    // The designed width of a column: the least it is given.
    static int ColumnWidth(int column);
    // No text of the column is wider than this in the given font. Cheap at any number of rows: only the texts of
    // the column's extreme values (every digit taken as the widest one) and of the rows of texts are measured.
    qreal WidestText(int column, const QFontMetricsF& metrics) const;
    // Alternating background by row index, the summary row included.
    static QColor RowColour(int row);
    // The colour of every text of the list.
    static QColor TextColour() { return QColor(Qt::black); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        qint64 julianDay = 0;
        double total = 0;
        quint64 spent = 0;  // bit i: category i has an amount other than 0, kept in amounts_ in catalogue order
        quint32 first = 0;  // the row's first amount in amounts_; for a row of texts, its index in textRows_
        bool texts = false; // a row of texts rather than a day
    };
    // The smallest and largest finite value of an amount column, and whether it holds values that are not finite.
    struct Extremes {
        double low = 0;
        double high = 0;
        bool positiveInfinity = false;
        bool negativeInfinity = false;
        bool notANumber = false;
        void Add(double value);
    };
    // A day's texts made so far: a cell's text is made when the cell is drawn or read.
    struct CachedRow {
        int row = -1;
        quint64 made = 0; // bit c: texts[c] is made
        std::array<QString, kColumnCount> texts;
    };
    static constexpr size_t kCachedRows = 128; // a few screenfuls

    double Amount(const Row& row, int category) const;
    // The text of a day's cell.
    QString MakeText(const Row& row, int column) const;
    const QString& CachedText(int row, int column) const;
    const QString& AmountText(double value) const;

    std::vector<Row> rows_;
    std::vector<double> amounts_;
    std::vector<QStringList> textRows_;
    // Index 0 is the total, 1 + i category i.
    std::array<Extremes, kColumnCount - 1> extremes_;
    qint64 firstDay_ = std::numeric_limits<qint64>::max();
    qint64 lastDay_ = std::numeric_limits<qint64>::min();
    QStringList headers_;
    bool updating_ = false;
    mutable std::array<CachedRow, kCachedRows> cache_;
    // Category amounts repeat a great deal (most are 0): each distinct one is formatted once, up to a bound.
    mutable std::unordered_map<double, QString> amountTexts_;
};
