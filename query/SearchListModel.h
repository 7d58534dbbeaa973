#pragma once
// The rows of the query list: every cell text is computed once when the row is added, so painting and scrolling
// through tens of thousands of days stays cheap. Rows are replaced as a whole inside one batched update.

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <vector>

class SearchListModel : public QAbstractTableModel {
public:
    static constexpr int kColumnCount = 36;

    explicit SearchListModel(QObject* parent = nullptr);

    // Between these two the view is told nothing; EndUpdate redraws the list once.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return updating_; }

    void Clear();
    // A new row of kColumnCount texts; returns its index.
    int AddRow(QStringList texts);
    // Appends a text to the given row (the summary row is filled cell by cell).
    void AppendText(int row, const QString& text);

    int RowCount() const { return static_cast<int>(rows_.size()); }
    const QStringList& RowTexts(int row) const { return rows_[static_cast<size_t>(row)]; }
    QString Text(int row, int column) const;

    // The list's header texts: "日期", "合计金额" and the 34 category labels.
    static QStringList Headers();
    static int ColumnWidth(int column);
    // Alternating background by row index, the summary row included.
    static QColor RowColour(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<QStringList> rows_;
    QStringList headers_;
    bool updating_ = false;
};
