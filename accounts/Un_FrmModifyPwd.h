#pragma once

#include <QDialog>

class TFrmModifyPwd : public QDialog {
public:
    explicit TFrmModifyPwd(QWidget* parent = nullptr);
};
