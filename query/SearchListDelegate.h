#pragma once
// Draws the cells of the query list as the style draws them, with each distinct text laid out once: the style lays
// a cell's text out twice on every paint, which made a screenful of the list cost several milliseconds. The style
// still draws each cell's ground, selection and focus frame.

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>

#include <memory>

class QTextLayout;

class SearchListDelegate : public QStyledItemDelegate {
public:
    explicit SearchListDelegate(QObject* parent = nullptr);
    ~SearchListDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const QTextLayout& Layout(const QString& text, const QFont& font) const;

    // Laid-out texts of the font they were laid out in, up to a bound.
    mutable QHash<QString, std::shared_ptr<QTextLayout>> layouts_;
    mutable QFont font_;
};
