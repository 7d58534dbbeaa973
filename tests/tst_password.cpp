// The password change dialog.
#include "accounts/Un_FrmLogin.h"
#include "accounts/Un_FrmModifyPwd.h"
#include "store/Un_function.h"
#include "support/Fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Logs in through the real login dialog; true when it lets the user in.
bool LogsIn(const QString& name, const QString& password) {
    // Fills the name into sEdit1 and the password into sEdit2, then calls the button handler
    // directly, so no modal loop runs. result() is Accepted only if that handler accepted the
    // dialog; a new QDialog's result starts as Rejected.
    TFrmLogin login;
    login.sEdit1->setText(name);
    login.sEdit2->setText(password);
    login.sBitBtn2Click();
    return login.result() == QDialog::Accepted;
}

// Joins the name and the password of the row with keyid 1 by a slash, so one comparison checks
// both columns. A fresh fixture reads "Tobrin/735".
QString Account(LedgerFixture& fixture) {
    return fixture.Scalar("select logname || '/' || logpwd from tbl_login where keyid = 1").toString();
}

// Where the Tab key goes from a widget.
QWidget* NextByTab(QWidget* widget) {
    // The focus chain is circular, so the loop ends at the first widget after the start whose
    // policy includes TabFocus. Widgets such as labels are skipped. It relies on the chain holding
    // at least one such widget.
    do
        widget = widget->nextInFocusChain();
    while (!(widget->focusPolicy() & Qt::TabFocus));
    return widget;
}

} // namespace

// Each slot builds its own LedgerFixture, so every case starts from the stored account Tobrin/735
// with no boxes shown. CurLogName() is assigned before the dialog is built in the slots that
// depend on the name field's starting text.
class TestPassword : public QObject {
    Q_OBJECT
private slots:
    void opens();
    void okFollowsEachKeystroke();
    void checkIgnoresBlanksAndCase_data();
    void checkIgnoresBlanksAndCase();
    void confirmWritesTheAccount_data();
    void confirmWritesTheAccount();
    void emptyNewPasswordRefused_data();
    void emptyNewPasswordRefused();
    void emptyNameRefused();
    void exitCloses_data();
    void exitCloses();
};

void TestPassword::opens() {
    LedgerFixture fixture;
    // Lower case on purpose: the name field must show the logged-in name exactly as set, not as
    // the table stores it.
    CurLogName() = QStringLiteral("tobrin");
    TFrmModifyPwd dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("密码修改"));
    QCOMPARE(dialog.sEdit3->text(), QStringLiteral("tobrin"));
    QCOMPARE(dialog.sEdit1->text(), QString());
    QCOMPARE(dialog.sEdit2->text(), QString());
    QVERIFY(!dialog.btnok->isEnabled());
    QCOMPARE(dialog.sEdit1->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.sEdit2->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.sEdit3->echoMode(), QLineEdit::Normal);
    // Geometry is pinned to the pixel, so any layout change fails here.
    QCOMPARE(dialog.sEdit1->geometry(), QRect(112, 81, 259, 21));
    QCOMPARE(dialog.btnok->geometry(), QRect(96, 193, 75, 25));
    QCOMPARE(dialog.btnexit->geometry(), QRect(248, 193, 75, 25));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
    dialog.show();
    // After show() the old-password field holds the focus, ahead of the name field.
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.sEdit1));
    // Old password, new password, 确定, 退出, then the user name.
    QCOMPARE(NextByTab(dialog.sEdit1), static_cast<QWidget*>(dialog.sEdit2));
    QCOMPARE(NextByTab(dialog.sEdit2), static_cast<QWidget*>(dialog.btnok));
    QCOMPARE(NextByTab(dialog.btnok), static_cast<QWidget*>(dialog.btnexit));
    QCOMPARE(NextByTab(dialog.btnexit), static_cast<QWidget*>(dialog.sEdit3));
    // Opening the dialog must not show any message box.
    QVERIFY(Boxes().History().isEmpty());
}

void TestPassword::okFollowsEachKeystroke() {
    LedgerFixture fixture;
    CurLogName() = QStringLiteral("Tobrin");
    TFrmModifyPwd dialog;
    dialog.show();
    QList<bool> states;
    // The field grows one key at a time: "7", "73", "735", "7355". Only "735" matches the stored
    // password, so only the third state enables OK.
    for (const char* key : {"7", "3", "5", "5"}) {
        QTest::keyClicks(dialog.sEdit1, key);
        states << dialog.btnok->isEnabled();
    }
    // Enabled by the keystroke that completes the old password, disabled by one more.
    QCOMPARE(states, (QList<bool>{false, false, true, false}));
    // Backspace brings back "735" and enables OK again, so deletions trigger the check too.
    QTest::keyClick(dialog.sEdit1, Qt::Key_Backspace);
    QVERIFY(dialog.btnok->isEnabled());
    // The new password does not take part.
    QTest::keyClicks(dialog.sEdit2, "abc");
    QVERIFY(dialog.btnok->isEnabled());
    // Nor does a name that is not in the table.
    QTest::keyClicks(dialog.sEdit3, "x");
    QVERIFY(!dialog.btnok->isEnabled());
    QTest::keyClick(dialog.sEdit3, Qt::Key_Backspace);
    QVERIFY(dialog.btnok->isEnabled());
    // An empty name disables OK, because the fixture has no row with an empty name (see
    // emptyNameRefused).
    dialog.sEdit3->clear();
    QVERIFY(!dialog.btnok->isEnabled());
}

void TestPassword::checkIgnoresBlanksAndCase_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("old");
    QTest::addColumn<bool>("enabled");
    // The name is matched ignoring letter case and surrounding blanks, and the old password
    // ignoring surrounding blanks. A prefix of the name ("Tobri") or one wrong digit does not
    // match.
    QTest::newRow("as stored") << "Tobrin"
                               << "735" << true;
    QTest::newRow("other letter case") << "TOBRIN"
                                       << "735" << true;
    QTest::newRow("blanks around") << "  Tobrin "
                                   << " 735  " << true;
    QTest::newRow("wrong password") << "Tobrin"
                                    << "736" << false;
    QTest::newRow("unknown name") << "Tobri"
                                  << "735" << false;
}

void TestPassword::checkIgnoresBlanksAndCase() {
    QFETCH(QString, name);
    QFETCH(QString, old);
    QFETCH(bool, enabled);
    LedgerFixture fixture;
    TFrmModifyPwd dialog;
    // CurLogName() is not set here because the name is overwritten. The name is set before the
    // password, so the check that runs last sees both fields.
    dialog.sEdit3->setText(name);
    dialog.sEdit1->setText(old);
    QCOMPARE(dialog.btnok->isEnabled(), enabled);
}

void TestPassword::confirmWritesTheAccount_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("stored");
    // The stored name takes the case as typed ("TOBRIN" stays "TOBRIN"). The name and the new
    // password are trimmed before writing: "  new pw " is stored as "new pw", keeping the inner
    // blank.
    QTest::newRow("new password") << "Tobrin"
                                  << "secret"
                                  << "Tobrin/secret";
    QTest::newRow("name case as typed") << "TOBRIN"
                                        << "s3"
                                        << "TOBRIN/s3";
    QTest::newRow("blanks ignored") << " Tobrin  "
                                    << "  new pw "
                                    << "Tobrin/new pw";
}

void TestPassword::confirmWritesTheAccount() {
    QFETCH(QString, name);
    QFETCH(QString, fresh);
    QFETCH(QString, stored);
    LedgerFixture fixture;
    CurLogName() = QStringLiteral("Tobrin");
    TFrmModifyPwd dialog;
    dialog.sEdit3->setText(name);
    dialog.sEdit1->setText("735");
    dialog.sEdit2->setText(fresh);
    // OK must already be enabled, since every row's name matches Tobrin in some case with the
    // password 735.
    QVERIFY(dialog.btnok->isEnabled());
    dialog.btnok->click();
    // Exactly one box, an information box, so the change is reported once.
    QCOMPARE(Boxes().Texts(), QStringList{QStringLiteral("永固密码修改完毕！")});
    QCOMPARE(Boxes().History().front().icon, BoxIcon::Information);
    QCOMPARE(Account(fixture), stored);
    // The dialog stays as it is; the logged-in name is not changed.
    QVERIFY(dialog.btnok->isEnabled());
    QCOMPARE(dialog.sEdit2->text(), fresh);
    QCOMPARE(CurLogName(), QStringLiteral("Tobrin"));
    // The next login needs the new password.
    Boxes().Clear();
    // The old password now fails with the login's error box. In the TOBRIN row the stored name is
    // "TOBRIN", yet the later login as "Tobrin" succeeds, so the login also ignores case.
    QVERIFY(!LogsIn("Tobrin", "735"));
    QCOMPARE(Boxes().Texts(), QStringList{QStringLiteral("账号或者密码错误，请重新输入！")});
    // The stored password is the trimmed one, so the login is given TrimText(fresh), for example
    // "new pw".
    QVERIFY(LogsIn("Tobrin", TrimText(fresh)));
}

void TestPassword::emptyNewPasswordRefused_data() {
    QTest::addColumn<QString>("fresh");
    // A new password made only of blanks or a tab is trimmed to empty and refused like an empty
    // field.
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
    QTest::newRow("tab") << "\t";
}

void TestPassword::emptyNewPasswordRefused() {
    QFETCH(QString, fresh);
    LedgerFixture fixture;
    CurLogName() = QStringLiteral("Tobrin");
    TFrmModifyPwd dialog;
    // show() is needed here because the test checks where the focus goes after the refusal.
    dialog.show();
    dialog.sEdit1->setText("735");
    dialog.sEdit2->setText(fresh);
    dialog.btnok->click();
    QCOMPARE(Boxes().Texts(), QStringList{QStringLiteral("请输入新密码！")});
    QCOMPARE(Account(fixture), QStringLiteral("Tobrin/735"));
    // After the refusal the focus returns to the new-password field.
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.sEdit2));
    // The old password still logs in, so nothing was written.
    QVERIFY(LogsIn("Tobrin", "735"));
}

void TestPassword::emptyNameRefused() {
    LedgerFixture fixture;
    // Only a row with an empty name lets the check pass with the name cleared.
    fixture.Exec("insert into tbl_login(keyid, logname, logpwd) values(2, '', '999')");
    TFrmModifyPwd dialog;
    // Blanks trim to the empty name, which matches the inserted row ('' with 999), so OK is
    // enabled. The name is refused only when the change is confirmed.
    dialog.sEdit3->setText("   ");
    dialog.sEdit1->setText("999");
    QVERIFY(dialog.btnok->isEnabled());
    dialog.sEdit2->setText("new");
    dialog.btnok->click();
    QCOMPARE(Boxes().Texts(), QStringList{QStringLiteral("请输入用户名!")});
    // Account() reads keyid 1, which must stay untouched.
    QCOMPARE(Account(fixture), QStringLiteral("Tobrin/735"));
}

void TestPassword::exitCloses_data() {
    QTest::addColumn<bool>("closeBox");
    // Both ways out: the 退出 button and the window's close box.
    QTest::newRow("退出") << false;
    QTest::newRow("close box") << true;
}

void TestPassword::exitCloses() {
    QFETCH(bool, closeBox);
    LedgerFixture fixture;
    TFrmModifyPwd dialog;
    // The callback receives the dialog while exec() shows it. Either way must end exec() with the
    // dialog hidden, no box shown and nothing written.
    WhenModal([closeBox](QWidget* modal) {
        auto* d = static_cast<TFrmModifyPwd*>(modal);
        if (closeBox)
            d->close();
        else
            d->btnexit->click();
    });
    dialog.exec();
    QVERIFY(!dialog.isVisible());
    QVERIFY(Boxes().History().isEmpty());
    QCOMPARE(Account(fixture), QStringLiteral("Tobrin/735"));
}

VANTORA_TEST_MAIN(TestPassword)
#include "tst_password.moc"
