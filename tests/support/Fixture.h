#pragma once
// What every test suite shares: a session over a temporary ledger with a second connection of the test's own,
// days written behind the program's back, a way to answer modal windows, and the test main.

#include "kit/Application.h"
#include "support/Session.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QTest>
#include <QVariant>

#include <functional>

class LedgerFixture : public Session {
public:
    explicit LedgerFixture(bool connect = true);
    ~LedgerFixture() override;

    // A second connection of the test's own, to set up and check rows behind the program's back.
    void Exec(const QString& sql, const QVariantList& values = {});
    QVariant Scalar(const QString& sql, const QVariantList& values = {});

private:
    QString rawName_;
};

// Column names with their values.
using ColumnValues = QList<QPair<QString, QVariant>>;

// A saved day behind the program's back: the total and the named amounts, every other amount NULL.
void AddDay(LedgerFixture& f, QDate day, const QVariant& total, const ColumnValues& amounts = {});

// Makes the ledger like one made or edited with another tool: the day table without the CHECKs that keep its
// amounts numbers, so that a text can be stored where an amount belongs. Rows and indexes stay.
void DropAmountChecks(LedgerFixture& f);

// Calls `act` with the next modal widget once one is shown (polling from the event loop).
void WhenModal(std::function<void(QWidget*)> act, int timeoutMs = 5000);

// A test main that sets the application up like the program does.
#define VANTORA_TEST_MAIN(TestClass)                                                                                   \
    int main(int argc, char** argv) {                                                                                  \
        QApplication app(argc, argv);                                                                                  \
        SetupApplication(app);                                                                                         \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
