#include "query/Un_FrmSearch.h"

#include "app/Look.h"

TFrmSearch::TFrmSearch(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmSearch"));
    setWindowTitle(QStringLiteral("数据查询"));
    setFont(SongFont(13));
    FixOuterSize(this, 928, 506);
}
