#include "help/Un_FrmAbout.h"

#include "app/Look.h"

TFrmAbout::TFrmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    setFont(SongFont(13));
    FixOuterSize(this, 408, 239);
}
