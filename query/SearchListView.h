#pragma once
// The query list's table. It draws its solid grid lines itself, as one-pixel rectangles on exactly the pixels the
// table's own pen would cover: the raster engine strokes a pen line pixel by pixel, and the grid of one screenful
// cost a sixth of drawing it. The table's own grid pen is therefore Qt::NoPen; set no other grid style on it.

#include <QTableView>

class SearchListView : public QTableView {
public:
    explicit SearchListView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintGrid(const QRegion& region);
};
