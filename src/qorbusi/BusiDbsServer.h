// What the workstation's database access needs of the PMS database: a
// connection test, statements with bound parameters, result sets that can
// be walked again, transactions and the next free id of a table. The
// library's own implementation is SqlDbsServer on QtSql; a host that brings
// its own PMS data layer puts an adapter with these operations in its place.
//
// Every member answers true for success; a failure leaves its text in
// lastError.
#pragma once

#include "core/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace qor::busi {

// One bound parameter: the name without ":", the value and a type code
// (3 whole number, 5 text, 7 point in time as a date value or its text
// "yyyy-MM-dd HH:mm:ss", 8 long text).
struct BusiSqlParam
{
    QString name;
    Variant value;
    qint32 typeCode = 5;
};

class BusiResultSet
{
public:
    virtual ~BusiResultSet() = default;
    // The column's value in the current record; null for a database null.
    virtual bool readField(const QString &column, Variant &value) const = 0;
    virtual void moveFirst() = 0;
    virtual void moveNext() = 0;
    virtual bool atEnd() const = 0;
    virtual qint32 fieldCount() const = 0;
    virtual QString fieldName(qint32 column) const = 0;
    virtual qint32 recordCount() const = 0;
    // The statement and parameters the set was opened with.
    virtual QString storedQuery() const = 0;
    virtual QList<BusiSqlParam> storedParams() const = 0;
};

class BusiDbsServer
{
public:
    virtual ~BusiDbsServer() = default;

    // True while the connection is open and answers.
    virtual bool connectionTest(bool &connected) = 0;
    virtual bool open(const QString &statement, const QList<BusiSqlParam> &params,
                      std::unique_ptr<BusiResultSet> &resultSet)
        = 0;
    virtual bool begin() = 0;
    // True while a transaction begun on this connection is neither
    // committed nor rolled back.
    virtual bool transactionOpen() const { return false; }
    virtual bool commit() = 0;
    virtual bool rollBack() = 0;
    virtual bool execute(const QString &statement, const QList<BusiSqlParam> &params) = 0;
    // The columns of a table, upper case; false for a table name that is no
    // plain identifier.
    virtual bool tableColumns(const QString &table, QStringList &columns) = 0;
    virtual bool nextId(const QString &table, Variant &id) = 0;
    // The PMS posting component: books one posting (the values in the
    // component's order: department, amount, destination id and type, guest
    // number and name, date and time, article count, article, covers,
    // supplement telephone and definition texts, cashier, check number) and
    // hands back its answer status and posting id. A database without the
    // component cannot post.
    virtual bool postSimple(const QList<Variant> &posting, Variant &answerStat, Variant &postId)
    {
        Q_UNUSED(posting);
        Q_UNUSED(answerStat);
        Q_UNUSED(postId);
        return false;
    }
    // Code, database name, description and detail of the last failure.
    virtual QStringList lastError() const = 0;
    // The user name of the open session; empty when the database has none.
    virtual QString sessionUser() const { return QString(); }
    // What names this database among others (part of a channel's
    // authorisation).
    virtual QString databaseId() const { return QString(); }
};

// True for a plain SQL identifier (letters, digits, "_", not starting with
// a digit, at most 64 characters): the only names the library puts into a
// statement's text.
bool IsSqlIdentifier(const QString &name);

} // namespace qor::busi
