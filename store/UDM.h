#pragma once
// The data module: owner of the one connection ADOCon that every window's queries run through.

#include <QObject>
#include <QSqlDatabase>
#include <QString>

class QSqlError;
struct sqlite3;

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

    // From now on the ledger is opened read-only, whatever its file permissions, until this module goes: a damaged
    // ledger is not written to. Reopens the connection at once.
    void ForceReadOnly();
    bool ReadOnlyForced() const { return readOnlyForced_; }

    // SQLite's own handle of the open connection (null when closed), for what Qt's driver does not offer.
    sqlite3* Handle() const;

    static QString ConnectionName() { return QStringLiteral("ADOCon"); }

private:
    // What the open connection was opened on; a change (file deleted, replaced or made read-only) reopens it.
    struct FileState {
        unsigned long long device = 0;
        unsigned long long inode = 0;
        bool writable = true;
        bool operator==(const FileState&) const = default;
    };
    static bool ReadFileState(const QString& path, FileState& state);

    QString connectionName_;
    QString openPath_;
    FileState openState_;
    bool readOnlyForced_ = false;
};

// The process-wide data module, set before its creation handler runs.
extern TFrmDM* FrmDM;

// The missing-ledger message.
QString MissingDatabaseText();

// Builds the ledger path, checks the file and connects ADOCon; connection errors are swallowed here.
void ConnectDatabase();

// The store's own message for a failed statement or connection.
QString SqlErrorText(const QSqlError& error);
