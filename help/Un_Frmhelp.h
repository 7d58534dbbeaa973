#pragma once

#include <QDialog>

class TFrmhelp : public QDialog {
public:
    explicit TFrmhelp(QWidget* parent = nullptr);
};
