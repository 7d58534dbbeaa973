#pragma once

#include <QDialog>

class TFrmSearch : public QDialog {
public:
    explicit TFrmSearch(QWidget* parent = nullptr);
};
