#pragma once
// What every test suite shares: a temporary ledger, scripted message boxes, and a way to answer modal windows.

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <functional>

// A temporary folder holding a fresh copy of the seed ledger; AppDir() points at it, the message boxes are
// scripted and the data module FrmDM is connected to it (unless told not to).
class LedgerFixture {
public:
    explicit LedgerFixture(bool connect = true);
    ~LedgerFixture();
    LedgerFixture(const LedgerFixture&) = delete;
    LedgerFixture& operator=(const LedgerFixture&) = delete;

    QString Dir() const { return dir_.path() + QLatin1Char('/'); }
    QString DbPath() const { return Dir() + QStringLiteral("vantora.dll"); }

    // A second connection of the test's own, to set up and check rows behind the program's back.
    void Exec(const QString& sql, const QVariantList& values = {});
    QVariant Scalar(const QString& sql, const QVariantList& values = {});

private:
    QTemporaryDir dir_;
    QString rawName_;
};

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
