#include "store/UDM.h"

#include "store/Un_function.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include <sqlite3.h>
#include <sys/stat.h>

#include <random>

TFrmDM* FrmDM = nullptr;

namespace {

// rnd(x): a fresh random number for each row, so "order by rnd(Keyid)" shuffles.
void SqlRnd(sqlite3_context* context, int, sqlite3_value**) {
    static std::mt19937_64 engine{std::random_device{}()};
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    sqlite3_result_double(context, uniform(engine));
}

} // namespace

QString SqlErrorText(const QSqlError& error) {
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.trimmed();
}

void ConnectDatabase() {
    ConnectionString() = AppDir() + QStringLiteral("vantora.dll");
    if (!QFileInfo::exists(ConnectionString())) {
        DatabaseMissing() = true;
        return;
    }
    try {
        FrmDM->CloseConnection();
        FrmDM->OpenConnection(ConnectionString());
    } catch (...) {
        // The first attempt fails silently; the data module's second attempt reports the error.
    }
}

QString MissingDatabaseText() {
    return QStringLiteral("系统加载项失败！，请联系Pavoline软件工作室") + QChar(13) +
           QStringLiteral("联系电话：010-5550-0199");
}

TFrmDM::TFrmDM(QObject* owner) : QObject(owner), connectionName_(ConnectionName()) {
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
}

TFrmDM::~TFrmDM() {
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
    if (FrmDM == this)
        FrmDM = nullptr;
}

void TFrmDM::DataModuleCreate() {
    ConnectDatabase();
    if (DatabaseMissing()) {
        ShowBox(MissingDatabaseText(), kPromptCaption, BoxIcon::Error);
        RequestTermination();
        return;
    }
    EnsureOpen();
}

QSqlDatabase TFrmDM::ADOCon() const {
    return QSqlDatabase::database(connectionName_, false);
}

bool TFrmDM::ReadFileState(const QString& path, FileState& state) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    state.device = info.st_dev;
    state.inode = info.st_ino;
    state.writable = (info.st_mode & S_IWUSR) != 0;
    return true;
}

void TFrmDM::OpenConnection(const QString& path) {
    QSqlDatabase db = ADOCon();
    db.close();
    FileState state;
    const bool exists = ReadFileState(path, state);
    // mode=rw: the program never creates the ledger file, not even when it vanishes while running. A file its
    // owner made read-only is opened read-only, so a save reports its failure instead of writing anyway.
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    const bool readOnly = readOnlyForced_ || (exists && !state.writable);
    url.setQuery(readOnly ? QStringLiteral("mode=ro") : QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        const QString text = SqlErrorText(db.lastError());
        db.close();
        throw VError(text);
    }
    QSqlQuery probe(db);
    // A file that is not a ledger shows up on its first read, so read now; then make every save durable. EXTRA,
    // not FULL: only EXTRA syncs the folder after the journal is deleted, and a journal that comes back after a
    // power cut would roll back a save already reported done. The rollback journal keeps the ledger in one file.
    for (const char* statement :
         {"SELECT count(*) FROM sqlite_master", "PRAGMA journal_mode=DELETE", "PRAGMA synchronous=EXTRA"}) {
        if (!probe.exec(QString::fromLatin1(statement))) {
            const QString text = SqlErrorText(probe.lastError());
            probe.finish();
            db.close();
            throw VError(text);
        }
    }
    probe.finish();
    openPath_ = path;
    openState_ = state;
    if (sqlite3* raw = Handle())
        sqlite3_create_function(raw, "rnd", -1, SQLITE_UTF8, nullptr, &SqlRnd, nullptr, nullptr);
}

sqlite3* TFrmDM::Handle() const {
    const QSqlDatabase db = ADOCon();
    if (!db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(handle.data());
    return nullptr;
}

void TFrmDM::ForceReadOnly() {
    readOnlyForced_ = true;
    CloseConnection();
    OpenConnection(openPath_.isEmpty() ? ConnectionString() : openPath_);
}

void TFrmDM::CloseConnection() {
    ADOCon().close();
}

void TFrmDM::EnsureOpen() {
    QSqlDatabase db = ADOCon();
    if (db.isOpen()) {
        FileState now;
        if (ReadFileState(openPath_, now) && now == openState_)
            return;
        // The file went away, was replaced or changed its write permission: open what is there now.
        db.close();
    }
    OpenConnection(ConnectionString());
}
