// The check of the interface tables against a table-definition script: the
// script is read by a strict grammar (one CREATE TABLE per definition, the
// column types VARCHAR2(n), NUMBER(p[,s]), LONG, CLOB and DATE), every field
// is compared with the column the database describes, and what is missing or
// too small is offered as one statement that the user may run. Nothing of
// the script's text is executed as it stands: every statement is built anew
// from the parsed definition, in the form the backend understands.
#pragma once

#include "server/PmsDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qor {

struct DbsScriptField
{
    QString name; // upper-case
    QString type; // upper-case, as the script writes it: NUMBER(10,2)
    bool notNull = false;
    bool nullWritten = false; // NULL or NOT NULL stood on the line
};

// One entry of a script in file order: a definition, or the reason why the
// lines from `line` on were refused (error not empty).
struct DbsScriptTable
{
    int line = 0; // 1-based line of its CREATE TABLE
    QString name;
    QList<DbsScriptField> fields;
    QString error;
};

// The entries of a script; lines outside a definition are skipped.
QList<DbsScriptTable> ParseTableScript(const QString &text);

// Kinds of column types: 12 text, 3 number, -1 long text, 9 date, 0 other.
int DbsTypeCode(const QString &type);
QString DbsTypeName(int code);

// A column as the database describes it.
struct DbsColumnType
{
    int kind = 0;
    std::optional<qint64> length;    // text: its characters
    std::optional<qint64> precision; // number: digits, none when unbounded
    qint64 scale = 0;
    QString text() const; // NUMBER(10,0), VARCHAR2(40), DATE
};

// The dictionary's view of a declared type: PostgreSQL's data type names and
// the type texts an SQLite table was declared with.
DbsColumnType DbsColumnTypeOf(const QString &declaredType, const std::optional<qint64> &length,
                              const std::optional<qint64> &precision, const std::optional<qint64> &scale);

// A script type against a column: accepted, of another kind, or too small.
enum class DbsFieldVerdict { Accepted, Invalid, Insufficient };
DbsFieldVerdict CompareFieldType(const DbsColumnType &column, const QString &scriptType, QString &errorText);

// The script type as the backend declares it: VARCHAR2(40) -> VARCHAR(40).
QString DbsBackendType(const QString &scriptType);

class DbsTableCheck
{
public:
    explicit DbsTableCheck(PmsDatabase &db);

    // Checks the tables of the script file; returns how many of its tables
    // existed and were checked. Questions and errors go to the user prompt.
    int CheckQorTables(const QString &path);
    // The same over a script's text; source names it in messages.
    int CheckScript(const QString &text, const QString &source);

    // The statements the check ran, oldest first.
    const QStringList &statements() const { return m_statements; }
    // The progress caption of the last table done.
    QString caption() const { return m_caption; }

    // The statements offered to the user.
    QString CreateTableSql(const DbsScriptTable &table) const;
    QString AddColumnSql(const QString &table, const DbsScriptField &field) const;
    QString ModifyColumnSql(const QString &table, const DbsScriptField &field) const;

    // The fixed indexes of the history and room tables.
    struct FixedIndex
    {
        const char *name;
        const char *table;
        const char *column;
    };
    static const QList<FixedIndex> &FixedIndexes();

    // The columns of a table by name; none when the table is missing.
    bool readColumns(const QString &table, QList<QPair<QString, DbsColumnType>> &columns);

private:
    enum class Step { Go, Skip, End };
    Step failure(const QString &source, const QString &description);
    Step checkTable(const DbsScriptTable &table);
    Step addTable(const DbsScriptTable &table);
    Step modifyColumn(const QString &table, const DbsScriptField &field, const QString &sql, const QString &source);
    Step runDdl(const QString &sql, const QString &source);
    Step checkIndexes();

    PmsDatabase &m_db;
    QStringList m_statements;
    QString m_caption;
    int m_count = 0;
};

} // namespace qor
