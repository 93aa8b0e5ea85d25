// Translation of the PMS database's SQL dialect into the SQL of the database
// that actually runs it (SQLite or PostgreSQL). The statements of the
// interface server and the configured condition fragments are written in
// that dialect and stay so (the monitor shows them as written); they are
// translated only when they are executed.
//
// The translator cuts the text into tokens, groups them by parentheses and
// rewrites every SELECT scope on its own level: "(+)" outer joins become LEFT
// JOINs, DECODE a CASE in which NULL matches NULL, NVL/NVL2 COALESCE/CASE,
// ROWNUM limits a LIMIT, FROM DUAL goes, '' becomes NULL, ":Name" binds become
// positional markers (their names in order of the text), and on SQLite the
// ORDER BY items get the null ordering of the dialect (nulls last ascending).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace qor {

enum class SqlBackend {
    Sqlite,
    Postgres,
};

// A statement the translator cannot rewrite (an outer-join marker whose
// table cannot be found, unbalanced parentheses ...).
class SqlTranslateError : public std::runtime_error
{
public:
    explicit SqlTranslateError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

struct TranslatedSql
{
    QString text;            // the statement for the backend
    QStringList bindNames;   // the names of the "?" markers, in text order
    QString replacedView;    // set for CREATE OR REPLACE VIEW: the view name;
                             // text is then the plain CREATE VIEW statement
    bool isQuery = false;    // a statement that returns rows
};

class SqlTranslator
{
public:
    // Answers whether a table or view has a column; used to find the table
    // of an unqualified column marked with "(+)". Names arrive upper-case.
    using ColumnLookup = std::function<bool(const QString &table, const QString &column)>;

    explicit SqlTranslator(SqlBackend backend, ColumnLookup lookup = {});

    TranslatedSql translate(const QString &statement) const;

private:
    SqlBackend m_backend;
    ColumnLookup m_lookup;
};

} // namespace qor
