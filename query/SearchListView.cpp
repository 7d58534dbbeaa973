/*
 * Table view that draws its own solid grid lines. The constructor keeps the grid shown with no
 * pen, so the base table still leaves the one-pixel gaps but strokes nothing. paintEvent lets the
 * table paint, then calls PaintGrid with the same region. For each dirty rectangle PaintGrid trims
 * it to the table's contents, finds the visible row and column range and fills one-pixel
 * rectangles on each row's last pixel and each column's edge pixel, plus the top and leading lines
 * when a header is hidden and the style asks for them.
 */
#include "query/SearchListView.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>

SearchListView::SearchListView(QWidget* parent) : QTableView(parent) {
    setShowGrid(true);
    // The cells keep the gap of a grid line; the lines are drawn by PaintGrid.
    setGridStyle(Qt::NoPen);
}

void SearchListView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // Turning the grid off drops both the gaps and these lines.
    if (showGrid())
        PaintGrid(event->region());
}

// The table's own grid, line for line: the same dirty areas, rows and columns, each line on the same pixels.
void SearchListView::PaintGrid(const QRegion& region) {
    const QHeaderView* vertical = verticalHeader();
    const QHeaderView* horizontal = horizontalHeader();
    if (horizontal->count() == 0 || vertical->count() == 0 || !itemDelegate())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor colour =
        QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool rightToLeft = isRightToLeft();
    const bool alternate = alternatingRowColors();
    // The last pixel of the contents; for example, a header 500 long at offset 0 gives 499 left to
    // right, with no minus one right to left, where lines sit on columns' left edges.
    const int x = horizontal->length() - horizontal->offset() - (rightToLeft ? 0 : 1);
    const int y = vertical->length() - vertical->offset() - 1;
    const bool drawWhenHidden = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
    QPainter painter(viewport());
    for (QRect dirty : region) {
        // Trimmed to the contents, so nothing is drawn below the last row or past the last column.
        dirty.setBottom(std::min(dirty.bottom(), y));
        if (rightToLeft)
            dirty.setLeft(std::max(dirty.left(), viewport()->width() - x));
        else
            dirty.setRight(std::min(dirty.right(), x));
        if (!dirty.isValid())
            continue;
        // -1 means the point lies outside every section; the missing end then falls back to the
        // first or last section.
        int left = horizontal->visualIndexAt(dirty.left());
        int right = horizontal->visualIndexAt(dirty.right());
        if (rightToLeft)
            std::swap(left, right);
        if (left == -1)
            left = 0;
        if (right == -1)
            right = horizontal->count() - 1;
        int bottom = vertical->visualIndexAt(dirty.bottom());
        if (bottom == -1)
            bottom = vertical->count() - 1;
        int top = 0;
        if (alternate && vertical->sectionsHidden()) {
            // The table finds the first row this way when rows are hidden under alternating colours.
            const int verticalOffset = vertical->offset();
            // Sums section sizes until the vertical offset is passed: sizes of 20 and offset 45
            // stop at 60, leaving top 2.
            for (int edge = 0; ((edge += vertical->sectionSize(top)) <= verticalOffset) && (top < bottom); ++top) {
            }
        } else {
            top = vertical->visualIndexAt(dirty.top());
        }
        if (top == -1 || top > bottom)
            continue;
        // The last row may be hidden; its line would fall on another row's pixels.
        while (vertical->isSectionHidden(vertical->logicalIndex(bottom)))
            --bottom;
        for (int visual = top; visual <= bottom; ++visual) {
            const int row = vertical->logicalIndex(visual);
            if (vertical->isSectionHidden(row))
                continue;
            // Each line sits on the row's last pixel, where the cell leaves its gap.
            const int lineY = rowViewportPosition(row) + rowHeight(row) - 1;
            painter.fillRect(QRect(dirty.left(), lineY, dirty.width(), 1), colour);
        }
        for (int visual = left; visual <= right; ++visual) {
            const int column = horizontal->logicalIndex(visual);
            if (horizontal->isSectionHidden(column))
                continue;
            // Right to left, the column's viewport position is already its edge pixel.
            int lineX = columnViewportPosition(column);
            if (!rightToLeft)
                lineX += columnWidth(column) - 1;
            painter.fillRect(QRect(lineX, dirty.top(), 1, dirty.height()), colour);
        }
        if (drawWhenHidden && horizontal->isHidden()) {
            const int row = vertical->logicalIndex(top);
            // Drawn only when the first visible row begins at the dirty rectangle's top.
            if (!vertical->isSectionHidden(row) && rowViewportPosition(row) == dirty.top())
                painter.fillRect(QRect(dirty.left(), dirty.top(), dirty.width(), 1), colour);
        }
        if (drawWhenHidden && vertical->isHidden()) {
            const int column = horizontal->logicalIndex(left);
            if (!horizontal->isSectionHidden(column)) {
                int lineX = columnViewportPosition(column);
                if (rightToLeft)
                    lineX += columnWidth(left) - 1;
                // Drawn only when the leading column edge lies on the dirty rectangle's leading
                // side.
                if ((!rightToLeft && lineX == dirty.left()) || (rightToLeft && lineX == dirty.right()))
                    painter.fillRect(QRect(lineX, dirty.top(), 1, dirty.height()), colour);
            }
        }
    }
}
