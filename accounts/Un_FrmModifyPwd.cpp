/*
 * Builds the password change dialog: the user name is pre-filled with the current login, and every
 * edit of the name or the old password re-runs a check query whose result alone enables the
 * confirm button. Confirming trims the name and new password, refuses empty ones and runs the
 * update with both bound. Exit just closes the window.
 */
#include "accounts/Un_FrmModifyPwd.h"

#include "kit/Buttons.h"
#include "kit/Fonts.h"
#include "kit/Placement.h"
#include "kit/TextLimits.h"
#include "kit/Texts.h"
#include "kit/Wiring.h"
#include "store/Statements.h"
#include "store/Un_function.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// All edits share the left edge and width; only their y and whether they mask input differ.
QLineEdit* MakeEdit(QWidget* parent, const QString& name, int y, bool password) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(112, y, 259, 21);
    KeepCharactersWhole(edit);
    if (password) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(kPasswordStarsSheet);
    }
    return edit;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int y) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(40, y);
    return label;
}

} // namespace

TFrmModifyPwd::TFrmModifyPwd(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FrmModifyPwd"));
    setWindowTitle(QStringLiteral("密码修改"));
    setFont(SongFont(13));
    FixOuterSize(this, 436, 283);

    sLabel3 = MakeLabel(this, QStringLiteral("sLabel3"), QStringLiteral("用户名"), 49);
    sLabel1 = MakeLabel(this, QStringLiteral("sLabel1"), QStringLiteral("原密码"), 89);
    sLabel2 = MakeLabel(this, QStringLiteral("sLabel2"), QStringLiteral("新密码"), 129);
    sEdit3 = MakeEdit(this, QStringLiteral("sEdit3"), 41, false);
    sEdit1 = MakeEdit(this, QStringLiteral("sEdit1"), 81, true);
    sEdit2 = MakeEdit(this, QStringLiteral("sEdit2"), 121, true);
    btnok = MakeButton(this, QStringLiteral("btnok"), QStringLiteral("确定"), {96, 193, 75, 25});
    btnexit = MakeButton(this, QStringLiteral("btnexit"), kExitCaption, {248, 193, 75, 25});

    // Old password first; the pre-filled user name comes last.
    setTabOrder(sEdit1, sEdit2);
    setTabOrder(sEdit2, btnok);
    setTabOrder(btnok, btnexit);
    setTabOrder(btnexit, sEdit3);

    // FormCreate runs before the textChanged handlers are wired, so filling in the user name does
    // not run the check yet and the confirm button stays off.
    Guarded([this] { FormCreate(); });
    Wire(sEdit3, &QLineEdit::textChanged, this, &TFrmModifyPwd::sEdit1Change);
    Wire(sEdit1, &QLineEdit::textChanged, this, &TFrmModifyPwd::sEdit1Change);
    Wire(btnok, &QPushButton::clicked, this, &TFrmModifyPwd::btnokClick);
    Wire(btnexit, &QPushButton::clicked, this, &TFrmModifyPwd::btnexitClick);

    sEdit1->setFocus();
    CenterOverOpener(this);
}

void TFrmModifyPwd::FormCreate() {
    sEdit1->clear();
    sEdit2->clear();
    sEdit3->clear();
    // CurLogName holds the account the login dialog accepted.
    sEdit3->setText(CurLogName());
    btnok->setEnabled(false);
}

// Runs on every keystroke in the name or old password edit; the confirm button is on exactly while
// the check query finds a row for the trimmed pair, so a wrong or half-typed old password keeps it
// off.
void TFrmModifyPwd::sEdit1Change() {
    ADOQuery1.SetSql(Sql::PasswordCheck);
    ADOQuery1.BindText(QStringLiteral("p1"), TrimText(sEdit3->text()));
    ADOQuery1.BindText(QStringLiteral("p2"), TrimText(sEdit1->text()));
    ADOQuery1.Open();
    btnok->setEnabled(ADOQuery1.Found());
    ADOQuery1.Close();
}

// The old password is not looked at here; it was proven by the check that enabled this button.
void TFrmModifyPwd::btnokClick() {
    const QString name = TrimText(sEdit3->text());
    if (name.isEmpty()) {
        ShowPrompt(QStringLiteral("请输入用户名!"));
        return;
    }
    const QString password = TrimText(sEdit2->text());
    // An empty password could never be typed at the login again: every later login would be refused.
    if (password.isEmpty()) {
        ShowPrompt(QStringLiteral("请输入新密码！"));
        sEdit2->setFocus();
        return;
    }
    // p1 carries the name and p2 the new password.
    ADOQuery1.SetSql(Sql::PasswordUpdate);
    ADOQuery1.BindText(QStringLiteral("p1"), name);
    ADOQuery1.BindText(QStringLiteral("p2"), password);
    ADOQuery1.ExecSQL();
    ShowPrompt(QStringLiteral("永固密码修改完毕！"));
    ADOQuery1.Close();
}

void TFrmModifyPwd::btnexitClick() {
    close();
}
