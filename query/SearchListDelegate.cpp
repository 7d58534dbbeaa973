#include "query/SearchListDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace {

constexpr qsizetype kMaxLayouts = 2048;

} // namespace

SearchListDelegate::SearchListDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

SearchListDelegate::~SearchListDelegate() = default;

const QTextLayout& SearchListDelegate::Layout(const QString& text, const QFont& font) const {
    if (font != font_ || layouts_.size() >= kMaxLayouts) {
        layouts_.clear();
        font_ = font;
    }
    auto found = layouts_.constFind(text);
    if (found != layouts_.cend())
        return **found;
    auto layout = std::make_shared<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(line.naturalTextWidth());
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    layout->setCacheEnabled(true);
    return **layouts_.insert(text, std::move(layout));
}

void SearchListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // Anything but plain left-aligned text on one line goes the style's way.
    if (cell.features & (QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator |
                         QStyleOptionViewItem::HasDecoration) ||
        cell.direction != Qt::LeftToRight || (cell.displayAlignment & Qt::AlignHorizontal_Mask) != Qt::AlignLeft) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The ground and the selection as the style draws them, then the text, then the focus frame over both. A
    // plain cell's ground is its background colour, filled here without asking the style.
    if (cell.state & QStyle::State_Selected || cell.backgroundBrush.style() != Qt::SolidPattern) {
        QStyleOptionViewItem ground = cell;
        ground.text.clear();
        ground.features &= ~QStyleOptionViewItem::HasDisplay;
        ground.state &= ~QStyle::State_HasFocus;
        style->drawControl(QStyle::CE_ItemViewItem, &ground, painter, widget);
    } else {
        painter->fillRect(cell.rect, cell.backgroundBrush.color());
    }

    QPalette::ColorGroup group = cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const bool selected = cell.state & QStyle::State_Selected;
    if (!cell.text.isEmpty()) {
        const QTextLayout& layout = Layout(cell.text, cell.font);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = cell.rect.adjusted(margin, 0, -margin, 0);
        const QSize size = layout.boundingRect().size().toSize();
        const QRect placed = QStyle::alignedRect(Qt::LeftToRight, cell.displayAlignment, size, textRect);
        painter->save();
        // A text wider than its column stays inside its cell, as the style keeps it.
        if (layout.boundingRect().width() > textRect.width())
            painter->setClipRect(cell.rect, Qt::IntersectClip);
        painter->setPen(cell.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        layout.draw(painter, QPointF(textRect.x(), placed.top()));
        painter->restore();
    }
    if (cell.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect frame;
        frame.QStyleOption::operator=(cell);
        frame.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &cell, widget);
        frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        frame.backgroundColor = cell.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, widget);
    }
}
