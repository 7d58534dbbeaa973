/*
 * Draws the cells of the query list, keeping laid-out texts in two hash generations tied to the
 * font last asked for. paint sends a plain, unselected, unfocused, left-aligned one-line cell of a
 * SearchListModel straight to a ground fill and DrawText. Any other cell is filled by
 * initStyleOption and then either handed whole to QStyledItemDelegate::paint or drawn as style
 * ground, then DrawText, then a style focus frame. DrawText takes its layout or glyph runs from
 * Shape. The reference Shape returns lasts only until the next Shape call, so DrawText uses it at
 * once.
 */
#include "query/SearchListDelegate.h"

#include "query/SearchListModel.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace {

// Size at which the newer generation becomes the older one; the previous older generation is
// dropped whole, so about twice this many texts are held at most.
constexpr qsizetype kShapedPerGeneration = 2048;

} // namespace

SearchListDelegate::SearchListDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

SearchListDelegate::~SearchListDelegate() = default;

SearchListDelegate::Shaped& SearchListDelegate::Shape(const QString& text, const QFont& font) const {
    // Layouts and glyphs belong to one font, so a cell in another font than the last one empties
    // both generations and starts them afresh.
    if (font != font_) {
        shaped_.clear();
        older_.clear();
        font_ = font;
    }
    auto found = shaped_.find(text);
    if (found != shaped_.end())
        return *found;
    // Checked only after a miss in the newer generation, so a hit never rotates. The rotation
    // comes before the older lookup, so a text that sat only in the dropped generation is shaped
    // anew below.
    if (shaped_.size() >= kShapedPerGeneration) {
        older_ = std::move(shaped_);
        shaped_ = {};
    }
    auto old = older_.find(text);
    // A text found in the older generation is moved, not copied, and erased there, so it lives in
    // one generation only and keeps any glyph runs already taken out.
    if (old != older_.end()) {
        Shaped moved = std::move(*old);
        older_.erase(old);
        return *shaped_.insert(text, std::move(moved));
    }
    // Laid out as the style lays a one-line text out.
    auto layout = std::make_shared<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->setTextOption(option);
    // Kept from the start: a layout without its cache drops its glyphs when laid out, and would shape the text
    // again to draw it.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        // With manual wrap the whole text is one line; giving it its natural width makes the
        // bounding rectangle cover exactly the text, which DrawText uses for placing and clipping.
        line.setLineWidth(line.naturalTextWidth());
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    const QRectF bounds = layout->boundingRect();
    // Entered as not yet drawn, so the first DrawText draws through the layout.
    return *shaped_.insert(text, Shaped{std::move(layout), {}, bounds, false});
}

const SearchListModel* SearchListDelegate::ListModel(const QModelIndex& index) const {
    // A destroyed model nulls the QPointer, so the cast is redone; another model gets a fresh
    // cast, and a model that is not a SearchListModel gives null, which sends paint to the general
    // path.
    if (!seenModel_ || index.model() != seenModel_.data()) {
        seenModel_ = index.model();
        listModel_ = dynamic_cast<const SearchListModel*>(index.model());
    }
    return listModel_;
}

void SearchListDelegate::DrawText(QPainter* painter, const QStyleOptionViewItem& cell, const QString& text,
                                  const QColor& colour, bool restore) const {
    Shaped& shaped = Shape(text, cell.font);
    const QWidget* widget = cell.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The same margin FitColumns adds on each side of the widest text, so a fitted column shows
    // its text unclipped.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = cell.rect.adjusted(margin, 0, -margin, 0);
    // Left-to-right is fixed because both paths reach here only for left-to-right cells; only the
    // vertical place is used, since the origin below takes its x from the text rectangle.
    const QRect placed =
        QStyle::alignedRect(Qt::LeftToRight, cell.displayAlignment, shaped.bounds.size().toSize(), textRect);
    // A text wider than its column stays inside its cell, as the style keeps it.
    const bool clip = shaped.bounds.width() > textRect.width();
    // The fast path passes restore false and saves state only for clipping, so its pen stays set
    // to the text colour and the check below skips setPen for the next plain cell.
    if (clip || restore) {
        painter->save();
        if (clip)
            painter->setClipRect(cell.rect, Qt::IntersectClip);
    }
    const QPen& pen = painter->pen();
    if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern || pen.color() != colour)
        painter->setPen(colour);
    const QPointF origin(textRect.x(), placed.top());
    // Second and later draws take the glyph runs once, drop the layout and draw the runs at the
    // same origin.
    if (!shaped.drawn) {
        shaped.drawn = true;
        shaped.layout->draw(painter, origin);
    } else {
        if (shaped.layout) {
            shaped.runs = shaped.layout->glyphRuns();
            shaped.layout.reset();
        }
        for (const QGlyphRun& run : shaped.runs)
            painter->drawGlyphRun(origin, run);
    }
    if (clip || restore)
        painter->restore();
}

void SearchListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Judged on the view's option before initStyleOption, which costs a model lookup per role.
    const bool leftAligned = option.direction == Qt::LeftToRight &&
                             (option.displayAlignment & Qt::AlignHorizontal_Mask) == Qt::AlignLeft &&
                             !(option.features & QStyleOptionViewItem::WrapText);
    // A plain cell of the list: its text, ground and text colour straight from the model, as the style's delegate
    // would take them from the model's roles.
    if (leftAligned && !(option.state & (QStyle::State_Selected | QStyle::State_HasFocus))) {
        if (const SearchListModel* model = ListModel(index)) {
            const QString text = model->Text(index.row(), index.column());
            // A text with a line break goes the general way, where the style lays out several
            // lines.
            if (!text.contains(u'\n')) {
                painter->fillRect(option.rect, SearchListModel::RowColour(index.row()));
                // An empty cell still gets its row colour.
                if (!text.isEmpty())
                    DrawText(painter, option, text, SearchListModel::TextColour(), false);
                return;
            }
        }
    }

    QStyleOptionViewItem cell = option;
    // Fills text, features, alignment and background brush from the model's roles.
    initStyleOption(&cell, index);
    // Anything but plain left-aligned text on one line goes the style's way.
    if (cell.features & (QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator |
                         QStyleOptionViewItem::HasDecoration) ||
        cell.direction != Qt::LeftToRight || (cell.displayAlignment & Qt::AlignHorizontal_Mask) != Qt::AlignLeft) {
        // Gets the untouched option, since the base paint runs initStyleOption itself.
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The ground and the selection as the style draws them, then the text, then the focus frame over both. A
    // plain cell's ground is its background colour, filled here without asking the style.
    if (cell.state & QStyle::State_Selected || cell.backgroundBrush.style() != Qt::SolidPattern) {
        QStyleOptionViewItem ground = cell;
        // Text and display flag cleared so the style draws only ground and selection; focus
        // cleared so the frame is drawn last, over the text.
        ground.text.clear();
        ground.features &= ~QStyleOptionViewItem::HasDisplay;
        ground.state &= ~QStyle::State_HasFocus;
        style->drawControl(QStyle::CE_ItemViewItem, &ground, painter, widget);
    } else {
        painter->fillRect(cell.rect, cell.backgroundBrush.color());
    }

    // Disabled cells use the disabled group, enabled cells of an inactive window the inactive
    // group, as the text and frame colours below expect.
    QPalette::ColorGroup group = cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const bool selected = cell.state & QStyle::State_Selected;
    if (!cell.text.isEmpty())
        DrawText(painter, cell, cell.text,
                 cell.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text), true);
    if (cell.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect frame;
        // Copies the base option part only: state, palette, direction and rect before it is
        // replaced.
        frame.QStyleOption::operator=(cell);
        frame.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &cell, widget);
        frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        // Tells the style the colour under the frame: highlight on a selected row, window colour
        // otherwise.
        frame.backgroundColor = cell.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, widget);
    }
}
