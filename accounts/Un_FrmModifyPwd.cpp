#include "accounts/Un_FrmModifyPwd.h"

#include "app/Look.h"

TFrmModifyPwd::TFrmModifyPwd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmModifyPwd"));
    setWindowTitle(QStringLiteral("密码修改"));
    setFont(SongFont(13));
    FixOuterSize(this, 436, 283);
}
