#pragma once
// The password change: proves the old password, then rewrites the account row.

#include "store/Query.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TFrmModifyPwd : public QDialog {
public:
    explicit TFrmModifyPwd(QWidget* parent = nullptr);

    void FormCreate();
    void sEdit1Change(); // the user name or the old password changed
    void btnokClick();
    void btnexitClick();

    QLabel* sLabel1 = nullptr;
    QLabel* sLabel2 = nullptr;
    QLabel* sLabel3 = nullptr;
    QLineEdit* sEdit1 = nullptr; // old password
    QLineEdit* sEdit2 = nullptr; // new password
    QLineEdit* sEdit3 = nullptr; // user name
    QPushButton* btnok = nullptr;
    QPushButton* btnexit = nullptr;
    Query ADOQuery1;
};
