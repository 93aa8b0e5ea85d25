// The functions of the PMS dialect registered on an SQLite connection:
// SYSDATE, TO_DATE, TO_CHAR, TO_NUMBER, TRUNC, ADD_MONTHS, SIGN, MOD, and the
// hotel context (SYS_CONTEXT, SEC_CTX_SET_HOTEL_ID). Dates are kept on SQLite
// as automation dates (days since 30 December 1899, the time as the
// fraction), so date arithmetic and comparisons work on plain numbers.
#pragma once

#include <QHash>
#include <QString>
#include <optional>

struct sqlite3;

namespace qor {

// The session values of one connection that SYS_CONTEXT reads.
struct SqliteSession
{
    QHash<QString, QString> context;  // "NAMESPACE.KEY" upper-case
};

// False when SQLite refused a registration. The session must outlive the
// connection.
bool RegisterSqliteFunctions(sqlite3 *db, SqliteSession *session);

// The dialect's date format models (YYYY, YY, MM, DD, HH24, HH, MI, SS; other
// characters stand for themselves).
QString FormatOracleDate(double automationDate, const QString &format);
// nullopt when the text does not match the format.
std::optional<double> ParseOracleDate(const QString &text, const QString &format);

} // namespace qor
