#include "query/SearchListModel.h"

#include "store/Catalogue.h"

SearchListModel::SearchListModel(QObject* parent) : QAbstractTableModel(parent), headers_(Headers()) {}

QStringList SearchListModel::Headers() {
    QStringList headers{QStringLiteral("日期"), QStringLiteral("合计金额")};
    for (const ExpenseCategory& c : Categories())
        headers << c.Label();
    return headers;
}

int SearchListModel::ColumnWidth(int column) {
    return column == 0 ? 120 : column == 1 ? 80 : 50;
}

QColor SearchListModel::RowColour(int row) {
    return row % 2 == 0 ? QColor(255, 255, 255) : QColor(237, 251, 179);
}

void SearchListModel::BeginUpdate() {
    if (updating_)
        return;
    updating_ = true;
    beginResetModel();
}

void SearchListModel::EndUpdate() {
    if (!updating_)
        return;
    updating_ = false;
    endResetModel();
}

void SearchListModel::Clear() {
    if (updating_) {
        rows_.clear();
        return;
    }
    beginResetModel();
    rows_.clear();
    endResetModel();
}

int SearchListModel::AddRow(QStringList texts) {
    const int row = RowCount();
    if (!updating_)
        beginInsertRows({}, row, row);
    rows_.push_back(std::move(texts));
    if (!updating_)
        endInsertRows();
    return row;
}

void SearchListModel::AppendText(int row, const QString& text) {
    QStringList& texts = rows_[static_cast<size_t>(row)];
    texts << text;
    if (!updating_) {
        const QModelIndex cell = index(row, static_cast<int>(texts.size()) - 1);
        emit dataChanged(cell, cell);
    }
}

QString SearchListModel::Text(int row, int column) const {
    if (row < 0 || row >= RowCount())
        return {};
    const QStringList& texts = rows_[static_cast<size_t>(row)];
    return column >= 0 && column < texts.size() ? texts[column] : QString();
}

int SearchListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RowCount();
}

int SearchListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant SearchListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return Text(index.row(), index.column());
    case Qt::BackgroundRole:
        return RowColour(index.row());
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    default:
        return {};
    }
}

QVariant SearchListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
        return headers_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
