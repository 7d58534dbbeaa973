/*
 * Declares the login dialog: two edits, the login and exit buttons, a skin manager and provider,
 * and the query it checks credentials with; the overridden key handler keeps Enter and Escape from
 * closing it.
 */
#pragma once
// The login dialog: the gate before every other window.

#include "store/Query.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TsSkinManager;
class TsSkinProvider;

class TFrmLogin : public QDialog {
public:
    explicit TFrmLogin(QWidget* parent = nullptr);

    void FormCreate();
    void sBitBtn2Click(); // 登录
    void sBitBtn1Click(); // 退出

    QLabel* Image1 = nullptr;
    QLabel* sLabel1 = nullptr;
    QLabel* sLabel2 = nullptr;
    QLineEdit* sEdit1 = nullptr;
    QLineEdit* sEdit2 = nullptr;
    QPushButton* sBitBtn1 = nullptr;
    QPushButton* sBitBtn2 = nullptr;
    TsSkinManager* sSkinManager2 = nullptr;
    TsSkinProvider* sSkinProvider2 = nullptr;
    Query ADOQuery1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

extern TFrmLogin* FrmLogin;
