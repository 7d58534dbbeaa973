#include "support/Fixture.h"

#include "store/UDM.h"
#include "store/Un_function.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <atomic>

LedgerFixture::LedgerFixture(bool connect) {
    static std::atomic<int> counter{0};
    rawName_ = QStringLiteral("fixture_%1").arg(counter++);
    QFile::copy(QStringLiteral(VANTORA_SEED_DB), DbPath());
    QFile::setPermissions(DbPath(), QFile::ReadOwner | QFile::WriteOwner);
    SetAppDir(Dir());
    ResetProcessValues();
    BoxSeam::SetScripted(true);
    BoxSeam::ClearHistory();
    delete FrmDM;
    FrmDM = new TFrmDM();
    if (connect)
        FrmDM->DataModuleCreate();
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), rawName_);
    raw.setDatabaseName(DbPath());
}

LedgerFixture::~LedgerFixture() {
    delete FrmDM;
    FrmDM = nullptr;
    {
        QSqlDatabase raw = QSqlDatabase::database(rawName_, false);
        raw.close();
    }
    QSqlDatabase::removeDatabase(rawName_);
    SetAppDir(QString());
}

void LedgerFixture::Exec(const QString& sql, const QVariantList& values) {
    QSqlDatabase raw = QSqlDatabase::database(rawName_);
    QSqlQuery q(raw);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("fixture statement failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

QVariant LedgerFixture::Scalar(const QString& sql, const QVariantList& values) {
    QSqlDatabase raw = QSqlDatabase::database(rawName_);
    QSqlQuery q(raw);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

void WhenModal(std::function<void(QWidget*)> act, int timeoutMs) {
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, clock, timeoutMs] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}
