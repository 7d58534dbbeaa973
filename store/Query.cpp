/*
 * Runs the ledger's statements in two ways. Open and ExecSQL go through a forward-only QSqlQuery
 * on the data module's connection. ForEachRow prepares and steps the statement directly on that
 * connection's sqlite3 handle, handing a QueryRow view to a callback. Both paths start with
 * BeginRun, which closes the previous result, makes sure the ledger is open and shows the
 * statement with its named bindings to the recorder. Bindings collect in bound_ between SetSql and
 * a run; after Open, fields are found through FieldIndex's cached lookup, and text amounts become
 * numbers through SQLite's own CAST on a per-thread in-memory connection.
 */
#include "store/Query.h"

#include "store/Statements.h"
#include "store/UDM.h"
#include "store/Un_function.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

namespace {

// Takes the raw handle from the Qt driver only when its type name is "sqlite3*". A closed
// connection or another driver throws instead of returning null, so ForEachRow never prepares on a
// null handle.
sqlite3* Connection() {
    const QVariant handle = FrmDM->ADOCon().driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        if (sqlite3* raw = *static_cast<sqlite3* const*>(handle.constData()))
            return raw;
    }
    throw VError(QStringLiteral("The ledger is not connected"));
}

// The connection's last error, as the Qt driver reports it.
QString ErrorText(sqlite3* connection) {
    return QString::fromUtf8(sqlite3_errmsg(connection)).trimmed();
}

// Finalizes the statement however ForEachRow is left, including a VError from the step loop or an
// exception thrown by the row callback.
struct Finalize {
    sqlite3_stmt* statement;
    ~Finalize() { sqlite3_finalize(statement); }
};

// SQLite's own conversion, asked of a private in-memory connection: an imitation would drift from it in corner
// cases (blanks, exponents, digits beyond a double's precision), and the rows must agree with the ledger's sums.
class SqliteConversion {
public:
    // If the open or the prepare fails, cast_ stays null and every Read throws instead of
    // converting.
    SqliteConversion() {
        if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK)
            sqlite3_prepare_v2(db_, Sql::StoredNumber.toUtf8().constData(), -1, &cast_, nullptr);
    }
    ~SqliteConversion() {
        sqlite3_finalize(cast_);
        sqlite3_close(db_);
    }
    SqliteConversion(const SqliteConversion&) = delete;
    SqliteConversion& operator=(const SqliteConversion&) = delete;

    // Binds the bytes as the single ?1 without copying (SQLITE_STATIC), so they must live until
    // the step ends. Reset and clear_bindings then drop that pointer and ready the statement for
    // the next call. A blob is bound as a blob, so CAST sees the storage class the ledger holds.
    double Read(const QByteArray& bytes, bool blob) {
        if (!cast_)
            throw VError(QStringLiteral("Cannot read a stored text as a number"));
        const int size = static_cast<int>(bytes.size());
        if (blob)
            sqlite3_bind_blob(cast_, 1, bytes.constData(), size, SQLITE_STATIC);
        else
            sqlite3_bind_text(cast_, 1, bytes.constData(), size, SQLITE_STATIC);
        // A step that gives no row reads as 0.0.
        const double value = sqlite3_step(cast_) == SQLITE_ROW ? sqlite3_column_double(cast_, 0) : 0.0;
        sqlite3_reset(cast_);
        sqlite3_clear_bindings(cast_);
        return value;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* cast_ = nullptr;
};

// One conversion per thread, made on first use and closed when its thread ends, because the single
// prepared statement carries each call's bindings.
SqliteConversion& Conversion() {
    thread_local SqliteConversion conversion;
    return conversion;
}

} // namespace

// Compares case-insensitively against each column in order and returns the first match, so with
// two equal names the leftmost wins. Nothing is cached: each call makes one pass over the columns.
int QueryRow::Column(const QString& name) const {
    const int count = sqlite3_column_count(statement_);
    for (int i = 0; i < count; ++i) {
        if (name.compare(QString::fromUtf8(sqlite3_column_name(statement_, i)), Qt::CaseInsensitive) == 0)
            return i;
    }
    throw VError(QStringLiteral("Field '%1' not found").arg(name));
}

double QueryRow::Double(int column) const {
    return sqlite3_column_double(statement_, column);
}

// The byte count is asked after sqlite3_column_text, so it counts the UTF-8 form; NULL gives a
// null QString.
QString QueryRow::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement_, column)) : QString();
}

double StoredNumber(const QVariant& value) {
    if (value.isNull())
        return 0.0;
    switch (value.typeId()) {
    case QMetaType::QString:
        return Conversion().Read(value.toString().toUtf8(), false);
    case QMetaType::QByteArray:
        return Conversion().Read(value.toByteArray(), true);
    default:
        return value.toDouble();
    }
}

bool IsStoredText(const QVariant& value) {
    return !value.isNull() && (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray);
}

// A blob is decoded as UTF-8; anything else takes QVariant's own string form.
QString StoredText(const QVariant& value) {
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

// A function-local static, so the recorder exists on first use whatever the order of static
// initialization.
Replaceable<Query::Recorder>& Query::TheRecorder() {
    static Replaceable<Recorder> recorder;
    return recorder;
}

void Query::SetSql(const QString& text) {
    Close();
    sql_ = text;
    bound_.clear();
}

// Names are kept without the leading colon, which Run and ForEachRow add. Binding the same name
// again replaces its earlier value.
void Query::BindText(const QString& name, const QString& value) {
    // An empty text is bound as empty text, never as NULL.
    bound_.insert(name, value.isNull() ? QStringLiteral("") : value);
}

void Query::BindDate(const QString& name, QDate value) {
    bound_.insert(name, DateText(value));
}

void Query::BindInt(const QString& name, qint64 value) {
    bound_.insert(name, value);
}

void Query::BindDouble(const QString& name, double value) {
    bound_.insert(name, value);
}

// Clears the field cache and the sequential guess because a new result may have other columns.
// EnsureOpen may reopen the connection, so callers take the connection or handle only after
// BeginRun.
void Query::BeginRun() {
    Close();
    fieldIndex_.clear();
    lastField_ = -1;
    if (!FrmDM)
        throw VError(QStringLiteral("The ledger is not connected"));
    FrmDM->EnsureOpen();
    if (const Recorder& record = TheRecorder().Get())
        record(sql_, bound_);
}

// On a failed exec, the message is read before query_ is replaced by an empty query, so no failed
// statement stays active.
void Query::Run(bool returnsRows) {
    BeginRun();
    query_ = QSqlQuery(FrmDM->ADOCon());
    query_.setForwardOnly(true);
    if (!query_.prepare(sql_))
        throw VError(SqlErrorText(query_.lastError()));
    for (auto it = bound_.cbegin(); it != bound_.cend(); ++it)
        query_.bindValue(u':' + it.key(), it.value());
    if (!query_.exec()) {
        const QString text = SqlErrorText(query_.lastError());
        query_ = QSqlQuery();
        throw VError(text);
    }
    // onRow_ is true only when rows were asked for and a first row exists.
    onRow_ = returnsRows && query_.next();
}

void Query::Open() {
    Run(true);
}

// Finishes at once, so the statement's result is released right after the change.
void Query::ExecSQL() {
    Run(false);
    query_.finish();
}

// Bound names the statement does not use are skipped (index 0). Doubles and integers bind as
// numbers and all else as UTF-8 text; SQLITE_TRANSIENT copies that text because utf8 ends with its
// case block. A step error after some rows throws with the connection's message, after those rows
// have already been handed on.
void Query::ForEachRow(const std::function<void(const QueryRow& row)>& row) {
    BeginRun();
    sqlite3* connection = Connection();
    const QByteArray text = sql_.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, text.constData(), static_cast<int>(text.size()), &statement, nullptr) !=
        SQLITE_OK)
        throw VError(ErrorText(connection));
    const Finalize finalize{statement};
    for (auto it = bound_.cbegin(); it != bound_.cend(); ++it) {
        const int index = sqlite3_bind_parameter_index(statement, (u':' + it.key()).toUtf8().constData());
        if (index == 0)
            continue;
        const QVariant& value = it.value();
        switch (value.typeId()) {
        case QMetaType::Double:
            sqlite3_bind_double(statement, index, value.toDouble());
            break;
        case QMetaType::LongLong:
        case QMetaType::Int:
            sqlite3_bind_int64(statement, index, value.toLongLong());
            break;
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            sqlite3_bind_text(statement, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        }
        }
    }
    // One view serves every row and reads the statement's current row, so a row is only valid
    // inside its callback.
    const QueryRow view(statement);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        row(view);
    if (step != SQLITE_DONE)
        throw VError(ErrorText(connection));
}

void Query::Next() {
    onRow_ = query_.next();
}

// Built lazily on the first field read of a result. The backward walk makes the leftmost of equal
// names the last insert. Trace for columns "a","A","a": the map ends with a->0 and A->1, and
// firstOfName_ is [true,true,false]. Asking "a" after reading field 1 therefore skips guess 2 and
// finds 0.
int Query::FieldIndex(const QString& column) const {
    if (fieldIndex_.isEmpty()) {
        const QSqlRecord record = query_.record();
        // Both the name as spelled and in lower case, so the usual lookup needs no case folding.
        for (int i = record.count() - 1; i >= 0; --i) {
            fieldIndex_.insert(record.fieldName(i).toLower(), i); // the first of equal names wins
            fieldIndex_.insert(record.fieldName(i), i);
        }
        names_.clear();
        firstOfName_.clear();
        for (int i = 0; i < record.count(); ++i) {
            names_.push_back(record.fieldName(i));
            firstOfName_.push_back(fieldIndex_.value(names_.back()) == i);
        }
    }
    // Rows are read field after field in the same order on every row: the field after the last one read is
    // usually the one asked for, and comparing one name costs far less than hashing it.
    const size_t guess = static_cast<size_t>(lastField_ + 1);
    if (guess < names_.size() && firstOfName_[guess] && names_[guess] == column)
        return lastField_ = static_cast<int>(guess);
    // Exact spelling first, then lower case; a name in any other case still lands on its leftmost
    // column.
    auto found = fieldIndex_.constFind(column);
    if (found == fieldIndex_.cend())
        found = fieldIndex_.constFind(column.toLower());
    if (found == fieldIndex_.cend())
        throw VError(QStringLiteral("Field '%1' not found").arg(column));
    return lastField_ = *found;
}

// Off a row (before Open, past the last Next, after Close) the result is null without a lookup, so
// an unknown name throws only on a row.
QVariant Query::FieldValue(const QString& column) const {
    if (!onRow_)
        return {};
    return query_.value(FieldIndex(column));
}

// Hence 0 off a row.
double Query::FieldDouble(const QString& column) const {
    return StoredNumber(FieldValue(column));
}

QString Query::FieldString(const QString& column) const {
    const QVariant value = FieldValue(column);
    return value.isNull() ? QString() : value.toString();
}

// Keeps the field cache; only the next run clears it.
void Query::Close() {
    if (query_.isActive())
        query_.finish();
    onRow_ = false;
}
