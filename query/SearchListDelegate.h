#pragma once
// Draws the cells of the query list as the style draws them, with each distinct text shaped once: the style lays
// a cell's text out twice on every paint, which made a screenful of the list cost several milliseconds. A plain
// cell of the list's own model (neither selected nor current) is drawn straight from the model, its ground filled
// and its text's glyphs drawn as shaped; any other cell has its option filled in as the style's delegate does, and
// the style still draws its ground, selection and focus frame.

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QStyledItemDelegate>

#include <memory>

class QTextLayout;
class SearchListModel;

class SearchListDelegate : public QStyledItemDelegate {
public:
    explicit SearchListDelegate(QObject* parent = nullptr);
    ~SearchListDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // A text shaped in a font, and its bounding rectangle. Drawn first through its text layout; drawn again, its
    // glyphs are taken from the layout where it places them and drawn straight, and the layout goes. Most texts
    // of a day's row are never drawn twice, and taking the glyphs out costs more than drawing through the layout.
    struct Shaped {
        std::shared_ptr<QTextLayout> layout;
        QList<QGlyphRun> runs;
        QRectF bounds;
        bool drawn = false;
    };

    Shaped& Shape(const QString& text, const QFont& font) const;
    void DrawText(QPainter* painter, const QStyleOptionViewItem& cell, const QString& text, const QColor& colour,
                  bool restore) const;
    // The list's own model when the index belongs to it.
    const SearchListModel* ListModel(const QModelIndex& index) const;

    // Shaped texts of the font they were shaped in, in two generations: when the newer is full it becomes the
    // older, and a text found in the older moves to the newer, so the texts in use stay.
    mutable QHash<QString, Shaped> shaped_;
    mutable QHash<QString, Shaped> older_;
    mutable QFont font_;
    // The model of the last cell drawn, and the list's own model when it is that one; a model that goes away
    // leaves no pointer behind for another model at the same address.
    mutable QPointer<const QAbstractItemModel> seenModel_;
    mutable const SearchListModel* listModel_ = nullptr;
};
