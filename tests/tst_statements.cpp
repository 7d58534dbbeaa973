// Every statement the program issues is one of its fixed texts; what users type only ever travels as a bound
// value, never inside the statement text.
#include "accounts/Un_FrmLogin.h"
#include "accounts/Un_FrmModifyPwd.h"
#include "ledger/DayCalendar.h"
#include "ledger/Un_FrmMain.h"
#include "query/Un_FrmSearch.h"
#include "store/Catalogue.h"
#include "store/Query.h"
#include "store/Statements.h"
#include "store/Un_function.h"
#include "support/Fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>

#include <optional>

class TestStatements : public QObject {
    Q_OBJECT
private slots:
    void everyStatementIsFixedAndBindsItsValues();
};

void TestStatements::everyStatementIsFixedAndBindsItsValues() {
    QSet<QString> known{Sql::LoginCheck,    Sql::PasswordCheck,  Sql::PasswordUpdate, Sql::LoadDay,    Sql::LookUpDay,
                        Sql::DeleteAllDays, Sql::RandomTip,      Sql::RangeRows,      Sql::RangeTotal, Sql::UpdateDay(),
                        Sql::InsertDay(),   Sql::CategorySums(), Sql::RecordedDays,   Sql::RangeSums()};
    for (const ExpenseCategory& c : Categories())
        known.insert(Sql::RangeColumnSum(c.Column()));

    QStringList issued;
    QList<QVariantMap> bound;
    std::optional recording = Query::TheRecorder().Replace([&](const QString& sql, const QVariantMap& values) {
        issued.append(sql);
        bound.append(values);
    });
    const QString hostile = QStringLiteral("x' or '1'='1'; delete from tbl_record; --");

    LedgerFixture fixture;
    {
        TFrmLogin login;
        login.sEdit1->setText(hostile);
        login.sEdit2->setText(hostile);
        login.sBitBtn2->click();
        QCOMPARE(login.result(), int(QDialog::Rejected));
        login.sEdit1->setText(QStringLiteral("Tobrin"));
        login.sEdit2->setText(QStringLiteral("735"));
        login.sBitBtn2->click();
        QCOMPARE(login.result(), int(QDialog::Accepted));
    }
    {
        TFrmMain window;
        window.show();
        window.sMonthCalendar1->SetDate(QDate(2023, 3, 3));
        window.s_beizhu->setText(hostile);
        window.s_note->setPlainText(hostile);
        window.s_qita->setText(QStringLiteral("1"));
        window.btnsave->click(); // insert
        window.btnsave->click(); // update
        window.Timer1Timer();
        {
            TFrmSearch search;
            search.show(); // the show sequence: list, sums, charts
            search.sSpeedButton1Click();
            search.sSpeedButton2Click();
        }
        {
            TFrmModifyPwd password;
            password.sEdit1->setText(hostile);
            password.sEdit1->setText(QStringLiteral("735"));
            password.sEdit2->setText(hostile);
            password.btnok->click();
        }
        Boxes().SetNextAnswer(BoxAnswer::Yes);
        window.N2Click(); // delete every day
    }
    recording.reset();

    // A listing issues 2 statements (its rows, then all its sums in one); the session issues 22 in all.
    QVERIFY(issued.size() > 20);
    for (const QString& sql : issued)
        QVERIFY2(known.contains(sql), qPrintable(sql));
    int hostileBindings = 0;
    for (const QVariantMap& values : bound)
        for (const QVariant& v : values)
            hostileBindings += v.toString() == hostile;
    // Remark, diary (twice each), the login pair, the password check and the new password.
    QVERIFY(hostileBindings >= 7);
    // The hostile texts did nothing but be stored where they were typed.
    QCOMPARE(fixture.Scalar(QStringLiteral("select logpwd from tbl_login where keyid = 1")).toString(), hostile);
    QCOMPARE(fixture.Scalar(QStringLiteral("select count(*) from tbl_show")).toInt() > 0, true);
}

VANTORA_TEST_MAIN(TestStatements)
#include "tst_statements.moc"
