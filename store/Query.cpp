#include "store/Query.h"

#include "store/Numbers.h"
#include "store/UDM.h"
#include "store/Un_function.h"

#include <QSqlError>
#include <QSqlRecord>

#include <cmath>

namespace {

Query::Recorder& TheRecorder() {
    static Query::Recorder recorder;
    return recorder;
}

QString ErrorText(const QSqlError& error) {
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.trimmed();
}

} // namespace

void Query::SetRecorder(Recorder recorder) {
    TheRecorder() = std::move(recorder);
}

void Query::SetSql(const QString& text) {
    Close();
    sql_ = text;
    bound_.clear();
    bindError_.reset();
}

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

void Query::BindAmount(const QString& name, const QString& text) {
    const auto value = ConvertAmount(text);
    if (!value) {
        bindError_ = QStringLiteral("'%1' is not a valid floating point value").arg(text);
        bound_.insert(name, text);
        return;
    }
    if (!std::isfinite(*value)) {
        bindError_ = QStringLiteral("金额“%1”超出了可保存的范围").arg(text);
        bound_.insert(name, text);
        return;
    }
    bound_.insert(name, *value);
}

void Query::Run(bool returnsRows) {
    Close();
    fieldIndex_.clear();
    lastField_ = -1;
    if (!FrmDM)
        throw VError(QStringLiteral("The ledger is not connected"));
    FrmDM->EnsureOpen();
    if (TheRecorder())
        TheRecorder()(sql_, bound_);
    if (bindError_)
        throw VError(*bindError_);
    query_ = QSqlQuery(FrmDM->ADOCon());
    query_.setForwardOnly(true);
    if (!query_.prepare(sql_))
        throw VError(ErrorText(query_.lastError()));
    for (auto it = bound_.cbegin(); it != bound_.cend(); ++it)
        query_.bindValue(u':' + it.key(), it.value());
    if (!query_.exec()) {
        const QString text = ErrorText(query_.lastError());
        query_ = QSqlQuery();
        throw VError(text);
    }
    onRow_ = returnsRows && query_.next();
}

void Query::Open() {
    Run(true);
}

void Query::ExecSQL() {
    Run(false);
    query_.finish();
}

void Query::Next() {
    onRow_ = query_.next();
}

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
    auto found = fieldIndex_.constFind(column);
    if (found == fieldIndex_.cend())
        found = fieldIndex_.constFind(column.toLower());
    if (found == fieldIndex_.cend())
        throw VError(QStringLiteral("Field '%1' not found").arg(column));
    return lastField_ = *found;
}

QVariant Query::FieldValue(const QString& column) const {
    if (!onRow_)
        return {};
    return query_.value(FieldIndex(column));
}

double Query::FieldDouble(const QString& column) const {
    const QVariant value = FieldValue(column);
    return value.isNull() ? 0.0 : value.toDouble();
}

QString Query::FieldString(const QString& column) const {
    const QVariant value = FieldValue(column);
    return value.isNull() ? QString() : value.toString();
}

void Query::Close() {
    if (query_.isActive())
        query_.finish();
    onRow_ = false;
}
