#pragma once
// A query object bound to ADOCon: its statement text is replaced before each use, parameters are bound by name,
// rows are read by column name, and it is closed after use. Errors carry the store's message.

#include "store/Seam.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

// A stored value as a number, converted the way SQLite's own sum() and CAST(x AS REAL) convert it: NULL is 0, a
// number is itself, a text or blob is read up to where it stops being a number ('12abc' is 12, 'abc' is 0). A ledger
// edited with another tool may hold such texts where amounts belong.
double StoredNumber(const QVariant& value);

// Whether a stored value is a text (or blob) rather than a number or NULL, and that text.
bool IsStoredText(const QVariant& value);
QString StoredText(const QVariant& value);

struct sqlite3_stmt;

// One row of Query::ForEachRow, read by column position straight from SQLite.
class QueryRow {
public:
    explicit QueryRow(sqlite3_stmt* statement) : statement_(statement) {}
    // The position of a column by name, in any letter case; the first of equal names. Raises "Field '%1' not found".
    int Column(const QString& name) const;
    // NULL reads as 0; a stored text by SQLite's own numeric-prefix rule, as its sum() reads it.
    double Double(int column) const;
    // NULL reads as empty text.
    QString Text(int column) const;

private:
    sqlite3_stmt* statement_;
};

class Query {
public:
    Query() = default;

    // Clears the statement and sets the new text; closes the query if it is still open.
    void SetSql(const QString& text);

    void BindText(const QString& name, const QString& value);
    void BindDate(const QString& name, QDate value);
    void BindInt(const QString& name, qint64 value);
    void BindDouble(const QString& name, double value);

    // Runs a statement that returns rows and stands on the first one. Found() tells whether there is one.
    void Open();
    bool Found() const { return onRow_; }
    bool Eof() const { return !onRow_; }
    void Next();
    // Fields of the current row by column name (any letter case); NULL reads as 0 or as empty text. A stored text
    // reads as a number the way SQLite reads it (StoredNumber), so a row agrees with SQLite's sums over it.
    double FieldDouble(const QString& column) const;
    QString FieldString(const QString& column) const;
    QVariant FieldValue(const QString& column) const;

    // Runs a statement that returns rows straight on the ledger's SQLite connection and hands each row to `row` in
    // turn; recorded, bound and reported like Open(). Nothing of a row is copied but what `row` reads, so long
    // listings cost little more than SQLite's own stepping. An exception from `row` ends the rows.
    void ForEachRow(const std::function<void(const QueryRow& row)>& row);

    // Runs a statement that changes data.
    void ExecSQL();
    void Close();

    // Tests watch every statement the program issues, with its bound values.
    using Recorder = std::function<void(const QString& sql, const QVariantMap& bound)>;
    static Replaceable<Recorder>& TheRecorder();

private:
    // What every run does first: closes the last one, opens the ledger and shows the statement to a recorder.
    void BeginRun();
    void Run(bool returnsRows);
    int FieldIndex(const QString& column) const;

    QString sql_;
    QVariantMap bound_;
    QSqlQuery query_;
    bool onRow_ = false;
    // Column positions of the open result by lower-case name: QSqlQuery::record() copies the whole row on every
    // call, far too slow for reading tens of thousands of rows field by field.
    mutable QHash<QString, int> fieldIndex_;
    // The result's field names in order, whether each is the one its exact name finds, and the last field read.
    mutable std::vector<QString> names_;
    mutable std::vector<bool> firstOfName_;
    mutable int lastField_ = -1;
};
