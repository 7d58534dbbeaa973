#pragma once
// The data module: owner of the one connection ADOCon that every window's queries run through.

#include <QObject>
#include <QSqlDatabase>
#include <QString>

class TFrmDM : public QObject {
public:
    explicit TFrmDM(QObject* owner = nullptr);
    ~TFrmDM() override;

    // Creation handler: connects, or shows the missing-ledger message and requests termination.
    void DataModuleCreate();

    QSqlDatabase ADOCon() const;

    // Opens the ledger file (must exist), checks it is a ledger and prepares the connection; raises the driver's
    // message on failure.
    void OpenConnection(const QString& path);
    void CloseConnection();
    // Every statement first makes sure the connection is open, retrying the stored connection string.
    void EnsureOpen();

    static QString ConnectionName() { return QStringLiteral("ADOCon"); }

private:
    QString connectionName_;
};

// The process-wide data module, set before its creation handler runs.
extern TFrmDM* FrmDM;

// The missing-ledger message.
QString MissingDatabaseText();
