/*
 * Holds the query list's rows as numbers and makes cell texts on demand. A day row keeps its
 * Julian day, total, a bit mask of categories with nonzero amounts and the index of its first
 * amount in the packed amounts_ vector; a text row points into textRows_. Text goes through
 * CachedText, a direct-mapped per-row cache, to MakeText, which formats dates and amounts, with a
 * bounded table of category amount texts. Each added day also widens per-column extremes and the
 * first and last day, which WidestText uses to bound column widths without reading rows. Between
 * BeginUpdate and EndUpdate the adding calls emit nothing and one model reset covers them all.
 */
#include "query/SearchListModel.h"

#include "store/Catalogue.h"
#include "store/Numbers.h"

#include <QDate>
#include <QFontMetricsF>
#include <QLocale>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// When the table of amount texts holds this many, it is emptied whole before the next text is
// added.
constexpr size_t kMaxAmountTexts = 4096;

// Uses the default locale's short format; WidestText measures the same function, so both stay in
// step.
QString DateShown(qint64 julianDay) {
    return QLocale().toString(QDate::fromJulianDay(julianDay), QLocale::ShortFormat);
}

// The text with every digit made the widest digit of the font: no text of the same shape is wider.
qreal WidestOfShape(const QString& text, const QFontMetricsF& metrics) {
    // The first digit with the largest advance wins; if '0' and '4' are equally wide, '0' is kept.
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    }
    QString shape = text;
    for (QChar& c : shape) {
        if (c.isDigit())
            c = widest;
    }
    // Measured as a whole string, so kerning between the replaced characters counts.
    return metrics.horizontalAdvance(shape);
}

} // namespace

// low and high start at 0, so 0 always lies in the range: values 5 to 9 give low 0 and high 9. NaN
// and infinities only set flags.
void SearchListModel::Extremes::Add(double value) {
    if (std::isnan(value))
        notANumber = true;
    else if (std::isinf(value))
        (value > 0 ? positiveInfinity : negativeInfinity) = true;
    else {
        low = std::min(low, value);
        high = std::max(high, value);
    }
}

// Headers are built once here; headerData only reads them.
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

// Not counted: a second BeginUpdate is ignored, and a single EndUpdate ends the update and resets
// the view.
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
    // Inside an update the outer reset covers this; outside it, Clear brings its own reset.
    if (!updating_)
        beginResetModel();
    // Swapped out rather than cleared, so a long listing's memory goes back at once.
    std::vector<Row>().swap(rows_);
    std::vector<double>().swap(amounts_);
    std::vector<QStringList>().swap(textRows_);
    extremes_.fill({});
    firstDay_ = std::numeric_limits<qint64>::max();
    lastDay_ = std::numeric_limits<qint64>::min();
    // Emptied because row numbers are reused after a clear; a stale slot would show the old
    // listing's texts.
    for (CachedRow& cached : cache_)
        cached = {};
    amountTexts_.clear();
    if (!updating_)
        endResetModel();
}

int SearchListModel::AddDay(const RangeDay& day) {
    const int row = RowCount();
    if (!updating_)
        beginInsertRows({}, row, row);
    Row added;
    added.julianDay = day.day.toJulianDay();
    added.total = day.total;
    // Taken before this day's amounts are pushed, so it indexes the first of them.
    added.first = static_cast<quint32>(amounts_.size());
    extremes_[0].Add(day.total);
    for (size_t i = 0; i < day.amounts.size(); ++i) {
        const double amount = day.amounts[i];
        // 0 and -0 both show as "￥0.0".
        if (amount != 0) {
            // Only nonzero amounts are stored, in category order; a zero still counts towards the
            // column's extremes below.
            added.spent |= quint64(1) << i;
            amounts_.push_back(amount);
        }
        extremes_[1 + i].Add(amount);
    }
    firstDay_ = std::min(firstDay_, added.julianDay);
    lastDay_ = std::max(lastDay_, added.julianDay);
    rows_.push_back(added);
    if (!updating_)
        endInsertRows();
    return row;
}

int SearchListModel::AddRow(QStringList texts) {
    const int row = RowCount();
    if (!updating_)
        beginInsertRows({}, row, row);
    Row added;
    added.texts = true;
    added.first = static_cast<quint32>(textRows_.size());
    textRows_.push_back(std::move(texts));
    rows_.push_back(added);
    if (!updating_)
        endInsertRows();
    return row;
}

void SearchListModel::AppendText(int row, const QString& text) {
    const Row& target = rows_[static_cast<size_t>(row)];
    // A day row has no text list, so the call does nothing for it.
    if (!target.texts)
        return;
    QStringList& texts = textRows_[target.first];
    texts << text;
    if (!updating_) {
        // Only the newly appended cell is reported, at column count minus one.
        const QModelIndex cell = index(row, static_cast<int>(texts.size()) - 1);
        emit dataChanged(cell, cell);
    }
}

double SearchListModel::Amount(const Row& row, int category) const {
    // For example, spent with bits 0, 2 and 5 set and category 5: bit minus 1 masks bits 0 to 4,
    // leaving bits 0 and 2, a popcount of 2, so the amount is the row's third stored one.
    const quint64 bit = quint64(1) << category;
    if (!(row.spent & bit))
        return 0;
    // The amounts of the categories before this one that were spent come first.
    return amounts_[row.first + static_cast<size_t>(std::popcount(row.spent & (bit - 1)))];
}

const QString& SearchListModel::AmountText(double value) const {
    auto found = amountTexts_.find(value);
    if (found == amountTexts_.end()) {
        // The returned reference is into the map, and clearing it invalidates earlier references;
        // MakeText copies the text at once, so none is held across calls.
        if (amountTexts_.size() >= kMaxAmountTexts)
            amountTexts_.clear();
        found = amountTexts_.emplace(value, ::AmountText(value)).first;
    }
    return found->second;
}

QString SearchListModel::MakeText(const Row& row, int column) const {
    if (column == 0)
        return DateShown(row.julianDay);
    // A day's total seldom repeats: kept out of the amounts' table, it would only crowd the amounts out.
    if (column == 1)
        return ::AmountText(row.total);
    // Columns from 2 on are the categories, so column 2 is category 0.
    return AmountText(Amount(row, column - 2));
}

const QString& SearchListModel::CachedText(int row, int column) const {
    // Direct-mapped: rows 5 and 133 share slot 5, and drawing row 133 drops row 5's texts.
    CachedRow& cached = cache_[static_cast<size_t>(row) % kCachedRows];
    if (cached.row != row) {
        cached.row = row;
        cached.made = 0;
    }
    // All columns fit the 64-bit mask, since the column count is 36.
    const quint64 bit = quint64(1) << column;
    if (!(cached.made & bit)) {
        cached.texts[static_cast<size_t>(column)] = MakeText(rows_[static_cast<size_t>(row)], column);
        cached.made |= bit;
    }
    return cached.texts[static_cast<size_t>(column)];
}

QStringList SearchListModel::RowTexts(int row) const {
    if (row < 0 || row >= RowCount())
        return {};
    const Row& shown = rows_[static_cast<size_t>(row)];
    if (shown.texts)
        return textRows_[shown.first];
    // Reading every row (the export) leaves the drawn rows' texts in place.
    const CachedRow& cached = cache_[static_cast<size_t>(row) % kCachedRows];
    QStringList texts;
    texts.reserve(kColumnCount);
    // Only reads the slot and never writes it, making a missing text without keeping it.
    for (int column = 0; column < kColumnCount; ++column) {
        if (cached.row == row && (cached.made & (quint64(1) << column)))
            texts << cached.texts[static_cast<size_t>(column)];
        else
            texts << MakeText(shown, column);
    }
    return texts;
}

QString SearchListModel::Text(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0)
        return {};
    const Row& shown = rows_[static_cast<size_t>(row)];
    if (shown.texts)
        return textRows_[shown.first].value(column);
    return column < kColumnCount ? CachedText(row, column) : QString();
}

qreal SearchListModel::WidestText(int column, const QFontMetricsF& metrics) const {
    if (column < 0 || column >= kColumnCount)
        return 0;
    qreal widest = 0;
    // Text rows are few and are measured exactly.
    for (const QStringList& texts : textRows_) {
        if (column < texts.size())
            widest = std::max(widest, metrics.horizontalAdvance(texts[column]));
    }
    // Every row is a text row, so no day bounds apply.
    if (rows_.size() == textRows_.size())
        return widest;
    if (column == 0) {
        // Among the days of a year, the 28th of December has the longest text in every date format.
        for (qint64 day : {firstDay_, lastDay_}) {
            const int year = QDate::fromJulianDay(day).year();
            for (qint64 shown : {day, QDate(year, 12, 28).toJulianDay()})
                widest = std::max(widest, WidestOfShape(DateShown(shown), metrics));
        }
        return widest;
    }
    // Column 1, the total, maps to extremes index 0; category columns map to 1 + category.
    const Extremes& e = extremes_[static_cast<size_t>(column - 1)];
    for (double value : {e.low, e.high})
        widest = std::max(widest, WidestOfShape(::AmountText(value), metrics));
    const double unusual[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    const bool present[] = {e.positiveInfinity, e.negativeInfinity, e.notANumber};
    for (size_t k = 0; k < 3; ++k) {
        if (present[k])
            widest = std::max(widest, metrics.horizontalAdvance(::AmountText(unusual[k])));
    }
    return widest;
}

int SearchListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no index has children.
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
        return TextColour();
    default:
        return {};
    }
}

QVariant SearchListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display texts come from the headers; anything else falls to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
        return headers_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
