// The login dialog and the start-up gate.
#include "accounts/Un_FrmLogin.h"
#include "ledger/Un_FrmMain.h"
#include "store/UDM.h"
#include "store/Un_function.h"
#include "support/Fixture.h"
#include "support/ScriptedRun.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

// Most tests build a fixture ledger and a login dialog directly. The gate tests run the whole
// start-up through RunVantora, and the last two start a copy of the program as a separate process.
class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void applicationSpeaksChinese();
    void layout();
    void login_data();
    void login();
    void twoMatchingRowsStillLogIn();
    void exitQuestion();
    void enterAndEscapeDoNothing();
    void pastedTextNeverSplitsACharacter_data();
    void pastedTextNeverSplitsACharacter();
    void gateOpensTheMainWindowOnlyOnSuccess();
    void gateEndsOnExit();
    void unopenableLedgerGivesOneErrorThenTheLogin();
    void missingLedgerEndsTheProgram();
    void ledgerBesideTheProgramFromAnotherDirectory();
};

void TestLogin::applicationSpeaksChinese() {
    // The locale is checked both by name and by a localised month name.
    QCOMPARE(QLocale().name(), QStringLiteral("zh_CN"));
    QCOMPARE(QLocale().monthName(12), QStringLiteral("十二月"));
    // Qt's own button texts come translated.
    QVERIFY(QCoreApplication::translate("QPlatformTheme", "Cancel") != QStringLiteral("Cancel"));
    // The window font resolves to a face with simplified Chinese glyph forms.
    LedgerFixture fixture;
    TFrmLogin login;
    // On failure, the message shows the family that was actually resolved.
    QVERIFY2(QFontInfo(login.font()).family().contains(QStringLiteral("CJK SC")),
             qPrintable(QFontInfo(login.font()).family()));
    QCOMPARE(QFontInfo(login.font()).pixelSize(), 13);
}

void TestLogin::layout() {
    LedgerFixture fixture;
    TFrmLogin login;
    QCOMPARE(login.windowTitle(), QStringLiteral("Pavoline家庭理财通 - 系统登录"));
    // With no close button and no system menu, the only way out is the exit button.
    QVERIFY(!(login.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(login.windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(login.sEdit1->text(), QStringLiteral("Tobrin"));
    QCOMPARE(login.sEdit2->text(), QStringLiteral("735"));
    QCOMPARE(login.sEdit2->echoMode(), QLineEdit::Password);
    QCOMPARE(login.sEdit1->geometry(), QRect(254, 43, 203, 21));
    QCOMPARE(login.sBitBtn2->geometry(), QRect(192, 176, 75, 25));
    QCOMPARE(login.sBitBtn2->text(), QStringLiteral("登录"));
    QCOMPARE(login.sBitBtn1->text(), QStringLiteral("退出"));
    // The focus chain runs account, password, exit, then login, so exit comes before login.
    QCOMPARE(login.sEdit1->nextInFocusChain(), login.sEdit2);
    QCOMPARE(login.sEdit2->nextInFocusChain(), login.sBitBtn1);
    QCOMPARE(login.sBitBtn1->nextInFocusChain(), login.sBitBtn2);
}

// An empty `message` means the login succeeded. `focus` names the edit that holds focus after a
// failure, and `curLogName` is the name expected afterwards.
void TestLogin::login_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message"); // empty: logged in
    QTest::addColumn<QString>("focus");   // the edit that has the focus afterwards
    QTest::addColumn<QString>("curLogName");
    const QString noAccount = QStringLiteral("请输入登录账号！");
    const QString noPassword = QStringLiteral("请输入登录密码！");
    const QString wrong = QStringLiteral("账号或者密码错误，请重新输入！");
    QTest::newRow("pre-filled") << "Tobrin"
                                << "735"
                                << ""
                                << ""
                                << "Tobrin";
    QTest::newRow("empty account") << ""
                                   << "735" << noAccount << "sEdit1"
                                   << "";
    // Blank input counts as empty, and with both fields blank the account message comes first.
    QTest::newRow("blank account") << "   "
                                   << "735" << noAccount << "sEdit1"
                                   << "";
    QTest::newRow("blank password") << "Tobrin"
                                    << "  " << noPassword << "sEdit2"
                                    << "";
    QTest::newRow("both blank: account first") << " "
                                               << " " << noAccount << "sEdit1"
                                               << "";
    // A wrong password and an unknown account show the same message and both leave focus on the
    // password edit.
    QTest::newRow("wrong password") << "Tobrin"
                                    << "736" << wrong << "sEdit2"
                                    << "";
    QTest::newRow("unknown account") << "Tobias"
                                     << "735" << wrong << "sEdit2"
                                     << "";
    // Spaces and tabs around either entry are ignored, and the trimmed name is recorded.
    QTest::newRow("surrounding spaces") << " Tobrin "
                                        << "\t735 "
                                        << ""
                                        << ""
                                        << "Tobrin";
    // Letter case is ignored when matching, but the name is recorded as typed.
    QTest::newRow("other letter case") << "TOBRIN"
                                       << "735"
                                       << ""
                                       << ""
                                       << "TOBRIN";
    // Wildcards, quotes and comment marks in the input never log in.
    QTest::newRow("wildcards") << "%"
                               << "%" << wrong << "sEdit2"
                               << "";
    QTest::newRow("underscore wildcard") << "Tobri_"
                                         << "73_" << wrong << "sEdit2"
                                         << "";
    QTest::newRow("comment") << "Tobrin'--"
                             << "x" << wrong << "sEdit2"
                             << "";
    QTest::newRow("emoji") << QStringLiteral("Tobrin\U0001F600") << "735" << wrong << "sEdit2"
                           << "";
    QTest::newRow("control character inside") << QStringLiteral("Tob\x01rin") << "735" << wrong << "sEdit2"
                                              << "";
    // The values only count in their own fields.
    QTest::newRow("account in password field") << "735"
                                               << "Tobrin" << wrong << "sEdit2"
                                               << "";
    QTest::newRow("quote in account") << "Tobrin' or '1'='1"
                                      << "x' or '1'='1" << wrong << "sEdit2"
                                      << "";
}

void TestLogin::login() {
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, curLogName);
    LedgerFixture fixture;
    TFrmLogin login;
    login.show();
    // Focus starts on the password edit, so a failure that must focus the account edit shows that
    // the dialog moved the focus itself.
    login.sEdit2->setFocus();
    login.sEdit1->setText(account);
    login.sEdit2->setText(password);
    login.sBitBtn2->click();
    if (message.isEmpty()) {
        QVERIFY(Boxes().History().isEmpty());
        // On success there is no box and the dialog is accepted.
        QCOMPARE(login.result(), int(QDialog::Accepted));
    } else {
        QCOMPARE(Boxes().History().size(), 1);
        QCOMPARE(Boxes().History().first().text, message);
        QCOMPARE(Boxes().History().first().caption, QStringLiteral("系统提示"));
        QCOMPARE(Boxes().History().first().icon, BoxIcon::Information);
        QCOMPARE(login.result(), int(QDialog::Rejected));
        QCOMPARE(login.focusWidget()->objectName(), focus);
        // What was typed stays.
        QCOMPARE(login.sEdit1->text(), account);
        QCOMPARE(login.sEdit2->text(), password);
    }
    QCOMPARE(CurLogName(), curLogName);
}

void TestLogin::twoMatchingRowsStillLogIn() {
    LedgerFixture fixture;
    // This adds a second row that differs only in letter case. Because matching ignores case, both
    // rows now match the pre-filled entry, and logging in must still succeed.
    fixture.Exec(QStringLiteral("insert into tbl_login (keyid, logname, logpwd) values (2, 'tobrin', '735')"));
    TFrmLogin login;
    login.sBitBtn2->click();
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QVERIFY(Boxes().History().isEmpty());
}

void TestLogin::exitQuestion() {
    LedgerFixture fixture;
    TFrmLogin login;
    login.show();
    login.sEdit1->setText(QStringLiteral("typed"));
    login.sEdit2->setFocus();
    // Answering No leaves everything as it was: no termination, the dialog still shown, and its
    // text and focus kept.
    Boxes().SetNextAnswer(BoxAnswer::No);
    login.sBitBtn1->click();
    QCOMPARE(Boxes().History().size(), 1);
    const ShownBox question = Boxes().History().first();
    QCOMPARE(question.text, QStringLiteral("确定要退出系统吗?"));
    QCOMPARE(question.caption, QStringLiteral("系统提示"));
    QCOMPARE(question.icon, BoxIcon::Question);
    QCOMPARE(question.buttons, BoxButtons::YesNo);
    QVERIFY(!TerminationRequested());
    QVERIFY(login.isVisible());
    QCOMPARE(login.sEdit1->text(), QStringLiteral("typed"));
    QCOMPARE(login.focusWidget(), login.sEdit2);

    Boxes().SetNextAnswer(BoxAnswer::Yes);
    login.sBitBtn1->click();
    QVERIFY(TerminationRequested());
}

// Neither Return nor Escape accepts or rejects the dialog. Its result stays 0, and no box appears.
void TestLogin::enterAndEscapeDoNothing() {
    LedgerFixture fixture;
    TFrmLogin login;
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    login.sEdit2->setFocus();
    QTest::keyClick(login.sEdit2, Qt::Key_Return);
    QTest::keyClick(login.sEdit2, Qt::Key_Escape);
    QVERIFY(login.isVisible());
    QCOMPARE(login.result(), 0);
    QVERIFY(Boxes().History().isEmpty());
}

void TestLogin::pastedTextNeverSplitsACharacter_data() {
    QTest::addColumn<QString>("edit");
    QTest::newRow("account") << "sEdit1";
    QTest::newRow("password") << "sEdit2";
}

// The edits' own limit (32767 units) cuts a paste on a character boundary as well.
void TestLogin::pastedTextNeverSplitsACharacter() {
    QFETCH(QString, edit);
    LedgerFixture fixture;
    TFrmLogin login;
    auto* target = login.findChild<QLineEdit*>(edit);
    target->clear();
    const int limit = target->maxLength();
    // The emoji takes two UTF-16 units, so the text is one unit over the limit. For example, with
    // a limit of 32767 that is 32766 + 2 = 32768. The whole emoji must be dropped rather than its
    // first half kept.
    target->insert(QString(limit - 1, u'x') + QStringLiteral("😀"));
    QCOMPARE(target->text(), QString(limit - 1, u'x'));
}

void TestLogin::gateOpensTheMainWindowOnlyOnSuccess() {
    LedgerFixture fixture(false);
    // The data module is removed so that RunVantora builds its own.
    delete FrmDM;
    FrmDM = nullptr;
    bool loginAliveAndHidden = false;
    bool mainIsShown = false;
    WhenModal([&](QWidget* modal) {
        // The first modal dialog must be the login.
        QCOMPARE(modal, static_cast<QWidget*>(FrmLogin));
        FrmLogin->sBitBtn2->click();
        // The login click ends the modal loop. The check is delayed so that it runs after the gate
        // has shown the main window; it then ends the run.
        QTimer::singleShot(50, [&] {
            loginAliveAndHidden = FrmLogin && !FrmLogin->isVisible();
            mainIsShown = FrmMain && FrmMain->isVisible();
            RequestTermination();
        });
    });
    QCOMPARE(RunVantora(*qApp), 0);
    QVERIFY(loginAliveAndHidden);
    QVERIFY(mainIsShown);
    QCOMPARE(CurLogName(), QStringLiteral("Tobrin"));
    QVERIFY(Boxes().History().isEmpty());
    // After the run, all three globals are back to null.
    QVERIFY(FrmMain == nullptr && FrmLogin == nullptr && FrmDM == nullptr);
}

void TestLogin::gateEndsOnExit() {
    LedgerFixture fixture(false);
    delete FrmDM;
    FrmDM = nullptr;
    bool mainCreated = false;
    WhenModal([&](QWidget*) {
        Boxes().SetNextAnswer(BoxAnswer::Yes);
        FrmLogin->sBitBtn1->click();
        mainCreated = FrmMain != nullptr;
    });
    QCOMPARE(RunVantora(*qApp), 0);
    QVERIFY(!mainCreated);
    // The only box is the exit question.
    QCOMPARE(Boxes().History().size(), 1);
}

void TestLogin::unopenableLedgerGivesOneErrorThenTheLogin() {
    LedgerFixture fixture(false);
    delete FrmDM;
    FrmDM = nullptr;
    // A file of plain text plus 512 filler bytes replaces the ledger, so it exists and is not
    // empty but cannot be opened as one.
    QFile::remove(fixture.DbPath());
    QFile garbage(fixture.DbPath());
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write("this is not a ledger, just some words that fill the file well past its header. " +
                  QByteArray(512, '#'));
    garbage.close();
    int boxesBeforeLogin = -1;
    WhenModal([&](QWidget*) {
        boxesBeforeLogin = Boxes().History().size();
        // The login's statement reports its error in the standard error box as well.
        FrmLogin->sBitBtn2->click();
        Boxes().SetNextAnswer(BoxAnswer::Yes);
        FrmLogin->sBitBtn1->click();
    });
    QCOMPARE(RunVantora(*qApp), 0);
    // Exactly one error box, captioned with the application title, comes before the login.
    // Clicking login adds a second box, and exit adds the question, making three.
    QCOMPARE(boxesBeforeLogin, 1);
    const auto& history = Boxes().History();
    QCOMPARE(history.size(), 3);
    QCOMPARE(history[0].caption, ApplicationTitle());
    QCOMPARE(history[0].icon, BoxIcon::Error);
    QCOMPARE(history[1].caption, ApplicationTitle());
    QCOMPARE(history[2].icon, BoxIcon::Question);
}

namespace {

// A copy of the program in a folder of its own, started from another current directory.
struct CopiedProgram {
    // The copied program is started in the constructor. The destructor kills it if it is still
    // running, so a failed check leaves no process behind.
    QTemporaryDir programDir;
    QTemporaryDir workDir;
    QProcess process;

    explicit CopiedProgram(bool withLedger) {
        QFile::copy(QStringLiteral(VANTORA_EXE), programDir.path() + QStringLiteral("/vantora"));
        // The copy gets owner read, write and execute permissions so that it can be started.
        QFile::setPermissions(programDir.path() + QStringLiteral("/vantora"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // With a ledger, the seed ledger goes beside the program. Without one, it goes into the
        // working directory instead, where it must not be found.
        if (withLedger)
            QFile::copy(QStringLiteral(VANTORA_SEED_DB), programDir.path() + QStringLiteral("/vantora.dll"));
        // A ledger in the current directory must play no part.
        if (!withLedger)
            QFile::copy(QStringLiteral(VANTORA_SEED_DB), workDir.path() + QStringLiteral("/vantora.dll"));
        // The tests read the boxes the program shows from its standard output, as lines starting
        // with BOX and a tab.
        process.setProcessEnvironment(ScriptedRunEnvironment(QStringLiteral("ok")));
        process.setWorkingDirectory(workDir.path());
        process.start(programDir.path() + QStringLiteral("/vantora"), {});
    }
    ~CopiedProgram() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

} // namespace

// Without a ledger beside it, the program shows exactly one error box and then exits normally with
// code 0.
void TestLogin::missingLedgerEndsTheProgram() {
    CopiedProgram program(false);
    QVERIFY(program.process.waitForFinished(30000));
    QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process.exitCode(), 0);
    const QString out = QString::fromUtf8(program.process.readAllStandardOutput());
    QCOMPARE(out.count(QStringLiteral("BOX\t")), 1);
    QVERIFY(
        out.contains(QStringLiteral("BOX\terror\t系统提示\t系统加载项失败！，请联系Pavoline软件工作室\r联系电话：")));
}

void TestLogin::ledgerBesideTheProgramFromAnotherDirectory() {
    CopiedProgram program(true);
    // With the ledger found, no box appears and the login waits for the user.
    QVERIFY(!program.process.waitForFinished(3000));
    QVERIFY(program.process.readAllStandardOutput().isEmpty());
}

VANTORA_TEST_MAIN(TestLogin)
#include "tst_login.moc"
