#include "help/Un_Frmhelp.h"

#include "app/Look.h"

TFrmhelp::TFrmhelp(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Frmhelp"));
    setWindowTitle(QStringLiteral("帮助文档"));
    setFont(SongFont(13));
    FixOuterSize(this, 928, 480);
}
