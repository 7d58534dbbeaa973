/*
 * Builds the login dialog, checks the typed account and password against the ledger and, on a
 * match, records the account as the current login name and ends with Accepted, which lets the
 * start-up go on to the main window. Empty fields are refused before any query runs. The exit
 * button asks first and requests termination only on a yes. Enter and Escape are swallowed by the
 * key handler.
 */
#include "accounts/Un_FrmLogin.h"

#include "kit/Buttons.h"
#include "kit/Fonts.h"
#include "kit/Glyphs.h"
#include "kit/Placement.h"
#include "kit/TextLimits.h"
#include "kit/Texts.h"
#include "kit/Wiring.h"
#include "skin/TsSkinManager.h"
#include "store/Query.h"
#include "store/Statements.h"
#include "store/Un_function.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The one login dialog of a run; the start-up creates it, runs it modally and deletes it again.
TFrmLogin* FrmLogin = nullptr;

// Customizing the hints with only the title hint leaves a caption without a close button, so the
// frame itself offers no way out besides the two buttons.
TFrmLogin::TFrmLogin(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FrmLogin"));
    setWindowTitle(QStringLiteral("Pavoline家庭理财通 - 系统登录"));
    setFont(SongFont(13));
    FixOuterSize(this, 497, 265);

    sSkinManager2 = new TsSkinManager(this);
    sSkinManager2->setObjectName(QStringLiteral("sSkinManager2"));
    sSkinProvider2 = new TsSkinProvider(this);
    sSkinProvider2->setObjectName(QStringLiteral("sSkinProvider2"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 24, 153, 185);
    Image1->setPixmap(LoginPicture());
    Image1->setScaledContents(true);
    Image1->setAttribute(Qt::WA_TranslucentBackground);

    sLabel1 = new QLabel(QStringLiteral("登录账户"), this);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    sLabel1->move(177, 48);
    sLabel2 = new QLabel(QStringLiteral("登录密码"), this);
    sLabel2->setObjectName(QStringLiteral("sLabel2"));
    sLabel2->move(177, 96);

    sEdit1 = new QLineEdit(this);
    sEdit1->setObjectName(QStringLiteral("sEdit1"));
    sEdit1->setGeometry(254, 43, 203, 21);
    sEdit2 = new QLineEdit(this);
    sEdit2->setObjectName(QStringLiteral("sEdit2"));
    sEdit2->setGeometry(254, 91, 203, 21);
    sEdit2->setEchoMode(QLineEdit::Password);
    sEdit2->setStyleSheet(kPasswordStarsSheet);
    KeepCharactersWhole(sEdit1);
    KeepCharactersWhole(sEdit2);

    // Enter and Escape trigger neither button.
    sBitBtn1 =
        MakeButton(this, QStringLiteral("sBitBtn1"), kExitCaption, {344, 176, 75, 25}, GlyphPixmap(Glyph::Exit, 16));
    sBitBtn2 = MakeButton(this, QStringLiteral("sBitBtn2"), QStringLiteral("登录"), {192, 176, 75, 25},
                          GlyphPixmap(Glyph::Login, 15));
    setTabOrder(sEdit1, sEdit2);
    setTabOrder(sEdit2, sBitBtn1);
    setTabOrder(sBitBtn1, sBitBtn2);

    Wire(sBitBtn2, &QPushButton::clicked, this, &TFrmLogin::sBitBtn2Click);
    Wire(sBitBtn1, &QPushButton::clicked, this, &TFrmLogin::sBitBtn1Click);

    CenterOnScreen(this);
    // FormCreate runs last, once every control it touches exists.
    Guarded([this] { FormCreate(); });
}

void TFrmLogin::FormCreate() {
    // Painting is double-buffered by Qt already.
    SelectSkin(*sSkinManager2);
    sEdit1->setText(QStringLiteral("Tobrin"));
    sEdit2->setText(QStringLiteral("735"));
}

// Both fields are trimmed first, so an entry of spaces only counts as empty and moves focus back
// to that field.
void TFrmLogin::sBitBtn2Click() {
    const QString account = TrimText(sEdit1->text());
    if (account.isEmpty()) {
        ShowPrompt(QStringLiteral("请输入登录账号！"));
        sEdit1->setFocus();
        return;
    }
    const QString password = TrimText(sEdit2->text());
    if (password.isEmpty()) {
        ShowPrompt(QStringLiteral("请输入登录密码！"));
        sEdit2->setFocus();
        return;
    }
    // The account and password go in as bound parameters p1 and p2; the dialog takes any row found
    // as a match.
    ADOQuery1.SetSql(Sql::LoginCheck);
    ADOQuery1.BindText(QStringLiteral("p1"), account);
    ADOQuery1.BindText(QStringLiteral("p2"), password);
    ADOQuery1.Open();
    if (ADOQuery1.Found()) {
        // The name is stored before done(), so it is already set when exec() returns Accepted to
        // the start-up.
        CurLogName() = account;
        ADOQuery1.Close();
        done(QDialog::Accepted);
        return;
    }
    ADOQuery1.Close();
    ShowPrompt(QStringLiteral("账号或者密码错误，请重新输入！"));
}

void TFrmLogin::sBitBtn1Click() {
    if (AskQuestion(kExitQuestion))
        RequestTermination();
}

// QDialog would reject on Escape and press the default button on Enter; accepting the event here
// stops both, while every other key keeps its usual handling.
void TFrmLogin::keyPressEvent(QKeyEvent* event) {
    // Neither Enter nor Escape closes or confirms the dialog.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
